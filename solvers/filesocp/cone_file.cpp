#include "filesocp/cone_file.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string_view>

namespace filesocp {
namespace {

// Fields are split by runs of blanks, tabs or carriage returns with at most one comma. For
// example, "1, 0 ,0,2.5,3" gives five fields, and "1,,2" gives "1", "", "2".
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    size_t start = i;
    while (i < line.size() && line[i] != ',' && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    out.push_back(line.substr(start, i - start));
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i < line.size() && line[i] == ',') ++i;
  }
  return out;
}

// Lines in the rest of the stream, then back to where it was: the records'
// arrays are sized once, from the file itself.
size_t count_lines(std::ifstream& in) {
  const auto start = in.tellg();
  size_t lines = 0;
  char buf[1 << 16];
  // A short last chunk fails the read but keeps its bytes in gcount, so the body runs once more
  // and then breaks.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    const auto got = static_cast<size_t>(in.gcount());
    for (size_t k = 0; k < got; ++k) lines += buf[k] == '\n';
    if (!in) break;
  }
  // Reading to the end sets eof and fail, and seekg would fail unless these are cleared.
  in.clear();
  in.seekg(start);
  // The extra one covers a last line without a newline, so the count is an upper bound that
  // includes the header.
  return lines + 1;
}

}  // namespace

ConeRecords read_cone_file(const std::string& path, bool with_min) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open the cone problem file " + path);
  const size_t lines = count_lines(in);
  ConeRecords r;
  r.reserve(lines, path);
  r.female.push_back(0);
  r.male.push_back(0);
  r.ebv.push_back(0.0);
  r.max.push_back(0);
  r.min.push_back(0);
  std::string line;
  long lineno = 0;
  // The header is discarded without checks.
  std::getline(in, line);  // header
  ++lineno;
  while (std::getline(in, line)) {
    ++lineno;
    auto f = fields(line);
    // Blank lines are skipped, but they still advance lineno, so messages keep the file's own line
    // numbers.
    if (f.empty()) continue;
    auto fail = [&](const std::string& what) {
      throw std::runtime_error(path + ", line " + std::to_string(lineno) + ": " + what);
    };
    const size_t needed = with_min ? 6 : 5;
    if (f.size() < needed)
      fail("expected " + std::to_string(needed) + " values (I,FEMALE,MALE,EBV,MAX" + (with_min ? ",MIN" : "") +
           ") but found " + std::to_string(f.size()));
    auto integer = [&](std::string_view w, const char* name) {
      long v = 0;
      auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
      if (ec != std::errc() || p != w.data() + w.size())
        fail(std::string(name) + " '" + std::string(w) + "' is not an integer");
      return v;
    };
    const long index = integer(f[0], "record number");
    const long expected = r.count() + 1;
    // count() grows by one per accepted record, so records must run 1, 2, 3… with no gaps.
    if (index != expected)
      fail("record number " + std::to_string(index) + " where " + std::to_string(expected) + " was expected");
    const long mother = integer(f[1], "FEMALE"), father = integer(f[2], "MALE");
    // 0 marks an unknown parent. For example, record 1 naming parent 2 fails here.
    for (long parent : {mother, father})
      if (parent < 0 || parent >= index)
        fail("parent " + std::to_string(parent) + " of record " + std::to_string(index) +
             " is not numbered below its progeny");
    const std::string text(f[3]);
    char* end = nullptr;
    // strtod accepts forms such as nan and inf and overflows to infinity, as with -1e999, which is
    // why the finiteness check follows.
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
      fail("EBV '" + text + "' of record " + std::to_string(index) + " is not a number");
    if (!std::isfinite(value))
      fail("EBV '" + text + "' of record " + std::to_string(index) + " is not a finite number");
    r.female.push_back(static_cast<int>(mother));
    r.male.push_back(static_cast<int>(father));
    r.ebv.push_back(value);
    r.max.push_back(integer(f[4], "MAX"));
    // Fields beyond the needed count are ignored.
    r.min.push_back(with_min ? integer(f[5], "MIN") : 0);
  }
  // bad() separates a read error from the normal end of the file.
  if (in.bad()) throw std::runtime_error("cannot read the cone problem file " + path);
  return r;
}

void ConeRecords::reserve(size_t records, const std::string& path) {
  try {
    // Each array gets one extra slot for the placeholder at index 0.
    female.reserve(records + 1);
    male.reserve(records + 1);
    ebv.reserve(records + 1);
    max.reserve(records + 1);
    min.reserve(records + 1);
  } catch (const std::bad_alloc&) {
    throw OutOfMemory("the " + std::to_string(records) + " records of the cone problem file " + path,
                      static_cast<double>(records + 1) * kBytesPerRecord);
  }
}

}  // namespace filesocp
