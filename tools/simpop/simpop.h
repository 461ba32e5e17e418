// simpop: a simulator of forest-tree-like breeding populations, for examples,
// tests and benchmarks. Given the same Options (seed included) it gives the
// same population on every machine: it uses its own generator and its own
// normal deviates, not the standard library's distributions.
//
// The population: founders (unknown parents), then generations of crosses
// among the best parents of the generation before (full-sib families, half
// sibs through parents shared between families, some selfing, some records
// with one parent unknown), the last `candidates` records being the last
// generation, the candidates. Identifiers are the integers 1..records in file
// order; a parent always comes before its progeny. Values are the parents'
// mean plus Mendelian noise. With `lines` > 1 the population is split into
// that many breeding groups (sublines), founders dealt out in turn, each
// group bred from its own best parents: this bounds the ancestry of each
// record in a deep pedigree, as in a multiple-population breeding programme. Candidates get a maximum of 1..max_copies
// copies and, with `minimum`, a minimum of 0 or 1 (never above their maximum); every other record has maximum 0 and
// minimum 0.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace simpop {

struct Options {
  int32_t records = 0;     // records in all, founders included
  int32_t candidates = 0;  // the last generation, at most `records`
  uint64_t seed = 1;
  int max_copies = 3;        // a candidate's maximum is 1..max_copies
  bool minimum = false;      // write a Minimum column
  bool csv = false;          // comma-separated instead of blank-separated
  int32_t founders = 0;      // 0: a fifth of the non-candidates, at least 2
  int32_t generation = 0;    // records per generation before the last; 0: the rest of the
                             // non-candidates in four generations, at least 20 a generation
  int32_t lines = 1;         // breeding groups (sublines) crossed only within themselves
  double selfing = 0.03;     // share of families that are selfs
  double one_parent = 0.05;  // share of progeny with one parent unknown
};

struct Record {
  std::string id;
  std::string mother;  // "0": unknown
  std::string father;  // "0": unknown
  float value = 0.0f;
  float maximum = 0.0f;
  float minimum = 0.0f;
};

struct Population {
  std::vector<Record> records;
  // Parents as record numbers 1..records (0 unknown), the same as the identifiers.
  std::vector<int32_t> mother_number;
  std::vector<int32_t> father_number;
  std::vector<int32_t> line;  // breeding group of each record, 0..lines-1
};

// Throws std::invalid_argument for negative counts or candidates > records.
Population simulate(const Options& options);

// The data file: a header line, then Individual Mother Father Value Maximum
// [Minimum], one record a line, blank- or comma-separated as options.csv says,
// with the Minimum column when options.minimum is set.
void write_data_file(const Population& population, std::ostream& out, const Options& options);

}  // namespace simpop
