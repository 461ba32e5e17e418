// The cone problem file written by the selection program: a header line,
// then one record per data record, "I,FEMALE,MALE,EBV,MAX[,MIN]" (fields
// separated by commas, blanks or tabs). Records are numbered 1..NT in file
// order; a parent's number (0 = unknown) lies below its progeny's.
#pragma once
#include <string>
#include <vector>

#include "filesocp/out_of_memory.h"

namespace filesocp {

struct ConeRecords {
  // Index 0 is unused, so record I sits at I.
  std::vector<int> female, male;
  std::vector<double> ebv;
  std::vector<long> max, min;  // min is 0 when the file has no minimum column
  int count() const { return static_cast<int>(ebv.size()) - 1; }
  static constexpr double kBytesPerRecord = 2 * sizeof(int) + sizeof(double) + 2 * sizeof(long);
  // Room for `records` records (index 0 included); OutOfMemory when there is none.
  void reserve(size_t records, const std::string& path);
};

// Reads the file; `with_min` requires the sixth field. Throws
// std::runtime_error naming the file, the line and the offending value (an
// EBV must be a finite number), and OutOfMemory when its records do not fit.
ConeRecords read_cone_file(const std::string& path, bool with_min);

}  // namespace filesocp
