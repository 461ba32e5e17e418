/*
 * Writes command files for whole runs, finds the example and shared data folders, reads back a
 * run's data, solution and log files, and computes reference figures from the pedigree. The data
 * and solution readers share one field splitter. Records go to parents(), which resolves each
 * record's dam and sire to record numbers, then to relationship(), which keeps only the weighted
 * records and their ancestors and builds their relationship matrix by the tabular method.
 * group_coancestry and average_inbreeding combine that reduced matrix with the weights into the
 * figures the tests hold against the program's summary.
 */
#include "e2e/whole_run_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "support/tabular_relationship.h"

namespace e2e {
namespace {

// Right-aligns in seven columns: 1 becomes six spaces followed by 1.
std::string fmt7(int v) {
  char b[32];
  std::snprintf(b, sizeof b, "%7d", v);
  return b;
}

// In comma mode every comma ends a field, so "a,,b" gives a, an empty field and b; otherwise runs
// of blanks, tabs, commas and carriage returns count as one separator, so "a  b\r" gives a and b.
std::vector<std::string> fields(const std::string& line, bool commas_only) {
  std::vector<std::string> out;
  std::string cur;
  bool in = false;
  for (char ch : line) {
    const bool sep = commas_only ? ch == ',' : (ch == ' ' || ch == '\t' || ch == ',' || ch == '\r');
    if (sep) {
      if (commas_only || in) out.push_back(cur);
      cur.clear();
      in = false;
    } else {
      cur += ch;
      in = true;
    }
  }
  // In comma mode a trailing comma yields a final empty field.
  if (commas_only || in) out.push_back(cur);
  return out;
}

// Pedigree numbers (0 unknown) of every record, resolved by identifier.
void parents(const std::vector<Record>& recs, std::vector<int>& dam, std::vector<int>& sire) {
  std::unordered_map<std::string, int> seen;
  // Index 0 means unknown, so both vectors are one longer than the records.
  dam.assign(recs.size() + 1, 0);
  sire.assign(recs.size() + 1, 0);
  for (size_t i = 0; i < recs.size(); ++i) {
    // A parent resolves only to a record seen earlier, so a parent that is absent or listed after
    // its offspring counts as unknown (0).
    auto find = [&](const std::string& id) {
      if (id == "0") return 0;
      auto it = seen.find(id);
      return it == seen.end() ? 0 : it->second;
    };
    dam[i + 1] = find(recs[i].mother);
    sire[i + 1] = find(recs[i].father);
    seen[recs[i].id] = static_cast<int>(i + 1);
  }
}

// The relationship matrix of the records that the weighted ones descend
// from (the ancestors of the group), by the tabular method, and c'Ac/2.
struct Sub {
  std::vector<int> rows;               // record numbers, ascending
  std::vector<std::vector<double>> a;  // rows 1..rows.size() stand for rows[0..]
};

Sub relationship(const std::vector<Record>& recs, const std::vector<double>& w) {
  std::vector<int> dam, sire;
  parents(recs, dam, sire);
  const int n = static_cast<int>(recs.size());
  std::vector<char> need(n + 1, 0);
  // Walking back from the last record marks each weighted record and then its parents, which
  // reaches every ancestor because parents always get lower numbers than their offspring.
  for (int i = n; i >= 1; --i) {
    if (w[i - 1] != 0) need[i] = 1;
    if (need[i]) {
      need[dam[i]] = 1;
      need[sire[i]] = 1;
    }
  }
  // The group's ancestry alone, renumbered 1.. in pedigree order.
  Sub s;
  // pos[0] stays 0 and mother and father start with a 0 entry, so unknown parents map to 0 and
  // entry k+1 describes rows[k].
  std::vector<int> pos(n + 1, 0), mother{0}, father{0};
  for (int i = 1; i <= n; ++i)
    if (need[i]) {
      s.rows.push_back(i);
      pos[i] = static_cast<int>(s.rows.size());
      mother.push_back(pos[dam[i]]);
      father.push_back(pos[sire[i]]);
    }
  s.a = testing_support::tabular_relationship(mother, father);
  return s;
}

}  // namespace

std::string command_file(const Settings& s) {
  char c[64];
  // With this format 0.17 is written as two spaces followed by 1.7000E-01.
  std::snprintf(c, sizeof c, "%13.4E", s.c);
  char nx[32];
  std::snprintf(nx, sizeof nx, "%12d", s.nx);
  std::ostringstream o;
  // The fourth line carries this build's program folder as the solver folder; the other tests
  // replace or blank exactly that line.
  o << s.datafile << "\n"
    << fmt7(s.flagtype) << "       : equal contributions = 0, unequal contributions = 1\n"
    << "Next line should specify drive and folder containing solver application:\n"
    << testing_support::program_path("") << "\n"
    << fmt7(s.pchk) << "       : complete pedigree check = 1, else = 0\n"
    << nx << "  : census size of selected group\n"
    << c << " : maximum group coancestry constraint\n"
    << fmt7(s.minflag) << " : no minimum = 0, minimum contribution specified = 1\n"
    << "Next line should specify switches for Quorv solver or rounding method for SOCP\n"
    << s.line10 << "\n"
    << fmt7(s.outformat) << " : output as txt = 0, output as csv = 1\n"
    << fmt7(s.clean) << " : clean up work files = 1, else = 0\n";
  return o.str();
}

std::string shared_data_dir() {
  // TAVRO_DATA wins; otherwise the data sit beside the source tree named by TAVRO_SOURCE or the
  // built-in TAVRO_SOURCE_DIR.
  if (const char* d = std::getenv("TAVRO_DATA")) return d;
  const char* src = std::getenv("TAVRO_SOURCE");
  return std::string(src ? src : TAVRO_SOURCE_DIR) + "/../shared/data";
}

std::string examples_dir() {
  const char* src = std::getenv("TAVRO_SOURCE");
  return std::string(src ? src : TAVRO_SOURCE_DIR) + "/examples";
}

std::vector<Record> read_data(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::vector<Record> out;
  std::getline(in, line);
  while (std::getline(in, line)) {
    auto f = fields(line, false);
    // Lines with fewer than five fields, such as blank ones, are skipped; the optional sixth field
    // is the minimum, 0 when absent, and a non-numeric value throws out of std::stod.
    if (f.size() < 5) continue;
    Record r{f[0], f[1], f[2], std::stod(f[3]), std::stod(f[4]), f.size() > 5 ? std::stod(f[5]) : 0.0};
    out.push_back(r);
  }
  return out;
}

std::vector<SolutionRow> read_solution(const std::string& path, bool unequal, bool csv) {
  std::ifstream in(path);
  std::string line;
  std::vector<SolutionRow> out;
  std::getline(in, line);
  while (std::getline(in, line)) {
    // Column 0 is the identifier and column 4 the count; unequal files then give the proportion
    // and the maximum, equal ones only the maximum, and at() throws on a shorter row.
    auto f = fields(line, csv);
    SolutionRow r;
    r.id = f.at(0);
    r.freq = std::stoi(f.at(4));
    if (unequal) {
      r.proportion = std::stod(f.at(5));
      r.max = std::stod(f.at(6));
    } else {
      r.max = std::stod(f.at(5));
    }
    out.push_back(r);
  }
  return out;
}

std::map<std::string, double> summary_figures(const std::string& text) {
  std::map<std::string, double> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // " Census number of selected group =    6" yields the label without its outer blanks, mapped
    // to 6.
    std::string label = line.substr(0, eq);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    while (!label.empty() && label.front() == ' ') label.erase(0, 1);
    // A line whose text after '=' is not a number is dropped, and a repeated label keeps its last
    // value.
    try {
      out[label] = std::stod(line.substr(eq + 1));
    } catch (...) {
    }
  }
  return out;
}

double group_coancestry(const std::vector<Record>& recs, const std::vector<double>& w) {
  double total = 0;
  for (double x : w) total += x;
  const Sub s = relationship(recs, w);
  const size_t m = s.rows.size();
  std::vector<double> c(m);
  // Weights are normalised to sum 1; ancestors kept only for the matrix get 0.
  for (size_t k = 0; k < m; ++k) c[k] = w[static_cast<size_t>(s.rows[k] - 1)] / total;
  double sum = 0;
  for (size_t i = 0; i < m; ++i)
    if (c[i] != 0)
      for (size_t j = 0; j < m; ++j) sum += c[i] * s.a[i + 1][j + 1] * c[j];
  // Two unrelated, non-inbred records weighted 1 each give c = 0.5, 0.5 and c'Ac = 0.5, so the
  // result is 0.25; rows with zero weight were skipped since they add nothing.
  return sum / 2;
}

double average_inbreeding(const std::vector<Record>& recs, const std::vector<double>& w) {
  double total = 0;
  for (double x : w) total += x;
  const Sub s = relationship(recs, w);
  const size_t m = s.rows.size();
  double f = 0;
  // A diagonal entry of A is 1 plus the record's inbreeding, so A_kk - 1 is that inbreeding,
  // weighted here and divided by the total weight below.
  for (size_t k = 0; k < m; ++k) f += w[static_cast<size_t>(s.rows[k] - 1)] * (s.a[k + 1][k + 1] - 1);
  return f / total;
}

}  // namespace e2e
