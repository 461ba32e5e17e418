#include "filesocp/cone_file.h"

#include <charconv>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace filesocp {
namespace {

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

}  // namespace

ConeRecords read_cone_file(const std::string& path, bool with_min) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open the cone problem file " + path);
  ConeRecords r;
  r.female.push_back(0);
  r.male.push_back(0);
  r.ebv.push_back(0.0);
  r.max.push_back(0);
  r.min.push_back(0);
  std::string line;
  long lineno = 0;
  std::getline(in, line);  // header
  ++lineno;
  while (std::getline(in, line)) {
    ++lineno;
    auto f = fields(line);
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
    if (index != expected)
      fail("record number " + std::to_string(index) + " where " + std::to_string(expected) + " was expected");
    const long mother = integer(f[1], "FEMALE"), father = integer(f[2], "MALE");
    for (long parent : {mother, father})
      if (parent < 0 || parent >= index)
        fail("parent " + std::to_string(parent) + " of record " + std::to_string(index) +
             " is not numbered below its progeny");
    double value = 0.0;
    std::string text(f[3]);
    try {
      size_t used = 0;
      value = std::stod(text, &used);
      if (used != text.size()) throw std::invalid_argument(text);
    } catch (const std::exception&) {
      fail("EBV '" + text + "' is not a number");
    }
    r.female.push_back(static_cast<int>(mother));
    r.male.push_back(static_cast<int>(father));
    r.ebv.push_back(value);
    r.max.push_back(integer(f[4], "MAX"));
    r.min.push_back(with_min ? integer(f[5], "MIN") : 0);
  }
  if (in.bad()) throw std::runtime_error("cannot read the cone problem file " + path);
  return r;
}

}  // namespace filesocp
