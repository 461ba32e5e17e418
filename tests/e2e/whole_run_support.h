// Support for whole runs of the installed programs: a run folder with a data
// file and a command file, the run itself, and independent figures to check
// its files against (the relationship matrix by the tabular method of the
// tests' shared reference, so that the check does not lean on the program's
// own code).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace e2e {

struct Settings {
  std::string datafile;
  int flagtype = 0;
  int pchk = 1;
  int nx = 0;
  double c = 0.0;
  int minflag = 0;
  std::string line10;  // switches (equal) or the rounding digit (unequal)
  int outformat = 0;
  int clean = 0;
};

// The twelve lines of a command file, with the solver folder of the build.
std::string command_file(const Settings& s);

// The folder of the shared public pedigrees.
std::string shared_data_dir();
// The folder of the project's examples.
std::string examples_dir();

struct Record {
  std::string id, mother, father;
  double value = 0, max = 0, min = 0;
};
// Reads a data file (header skipped; blank-, tab- or comma-separated).
std::vector<Record> read_data(const std::string& path);

struct SolutionRow {
  std::string id;
  int freq = 0;
  double proportion = 0;
  double max = 0;
};
// Reads a solution file, plain text or comma-separated, equal or unequal.
std::vector<SolutionRow> read_solution(const std::string& path, bool unequal, bool csv);

// The figures of the summary, by label (text before "="), from a log or screen.
std::map<std::string, double> summary_figures(const std::string& text);

// Group coancestry c'Ac/2 of the weights w (any scale: normalised here), with A
// from the pedigree by the tabular method over the records that matter.
double group_coancestry(const std::vector<Record>& recs, const std::vector<double>& w);
// Average inbreeding of the weighted group.
double average_inbreeding(const std::vector<Record>& recs, const std::vector<double>& w);

}  // namespace e2e
