// The cone problem file written by the selection program: a header line,
// then one record per data record, "I,FEMALE,MALE,EBV,MAX[,MIN]" (fields
// separated by commas, blanks or tabs). Records are numbered 1..NT in file
// order; a parent's number (0 = unknown) lies below its progeny's.
#pragma once
#include <string>
#include <vector>

namespace filesocp {

struct ConeRecords {
  // Index 0 is unused, so record I sits at I.
  std::vector<int> female, male;
  std::vector<double> ebv;
  std::vector<long> max, min;  // min is 0 when the file has no minimum column
  int count() const { return static_cast<int>(ebv.size()) - 1; }
};

// Reads the file; `with_min` requires the sixth field. Throws
// std::runtime_error naming the file, the line and the offending value.
ConeRecords read_cone_file(const std::string& path, bool with_min);

}  // namespace filesocp
