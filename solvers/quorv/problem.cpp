#include "quorv/problem.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string_view>

namespace quorv {
namespace {

bool is_sep(char ch) { return ch == ' ' || ch == '\t' || ch == ','; }

// Walks the file line by line, remembering the line number for messages.
class Lines {
 public:
  Lines(const std::string& text, const std::string& name) : text_(text), name_(name) {}
  bool next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    line = std::string_view(text_).substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    ++number_;
    return true;
  }
  // Where the next line begins.
  size_t offset() const { return pos_; }
  // Looks at the next line without taking it.
  bool peek(std::string_view& line) const {
    Lines copy = *this;
    return copy.next(line);
  }
  [[noreturn]] void fail(const std::string& what, std::string_view line) const {
    std::string shown(line.substr(0, 80));
    throw ProblemError(name_ + ", line " + std::to_string(number_) + ": " + what + ": \"" + shown + "\"");
  }
  [[noreturn]] void fail_at_end(const std::string& what) const {
    throw ProblemError(name_ + ", line " + std::to_string(number_ + 1) + ": " + what + ": the file ends here");
  }

 private:
  const std::string& text_;
  const std::string& name_;
  size_t pos_ = 0;
  int64_t number_ = 0;
};

// Splits off the next value of a free-format line; false when none is left.
bool next_token(std::string_view& rest, std::string_view& token) {
  size_t i = 0;
  while (i < rest.size() && is_sep(rest[i])) ++i;
  if (i == rest.size()) return false;
  size_t j = i;
  while (j < rest.size() && !is_sep(rest[j])) ++j;
  token = rest.substr(i, j - i);
  rest.remove_prefix(j);
  return true;
}

bool to_int(std::string_view t, int64_t& out) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool to_real(std::string_view t, double& out) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  auto r = std::from_chars(t.data(), t.data() + t.size(), out, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// The selection program writes a numbered line (candidate or matrix) with
// its first number right-aligned in 12 characters and a blank after it.
bool has_number_layout(std::string_view line) {
  constexpr size_t kField = 12;
  if (line.size() <= kField || line[kField] != ' ') return false;
  size_t k = 0;
  while (k < kField && line[k] == ' ') ++k;
  if (k < kField && line[k] == '-') ++k;
  if (k == kField) return false;
  for (; k < kField; ++k)
    if (line[k] < '0' || line[k] > '9') return false;
  return true;
}

// The selection program moves a family label that does not fit behind the
// numbers to the next line, and breaks one that fills a line of 80
// characters: a continuation can follow only a line that holds no label or
// is full. It begins with one blank and may hold anything after it, numbers
// included, but never the numbered layout.
constexpr size_t kFullLine = 80;
bool is_label_line(std::string_view line, bool label_open) {
  return label_open && !line.empty() && line.front() == ' ' && !has_number_layout(line);
}

size_t lines_in(std::string_view text) {
  if (text.empty()) return 0;
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + (text.back() == '\n' ? 0 : 1);
}

// The candidates' block, taken only when it can fit.
Eigen::MatrixXd candidate_block(int n, double memory_bytes) {
  const double bytes = double(n) * double(n) * sizeof(double);
  const std::string what = "the " + std::to_string(n) + " x " + std::to_string(n) +
                           " relationship matrix of the candidates (" + byte_text(bytes) + ")";
  if (bytes > memory_bytes)
    throw MemoryError("cannot allocate " + what + ": this machine has " + byte_text(memory_bytes) +
                      " of memory and swap");
  try {
    return Eigen::MatrixXd::Zero(n, n);
  } catch (const std::bad_alloc&) {
    throw MemoryError("cannot allocate " + what + ": out of memory");
  }
}

}  // namespace

double machine_memory_bytes() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return std::numeric_limits<double>::infinity();
  return (double(info.totalram) + double(info.totalswap)) * double(info.mem_unit);
}

std::string byte_text(double bytes) {
  const char* units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  size_t u = 0;
  while (bytes >= 1000 && u + 1 < std::size(units)) {
    bytes /= 1000;
    ++u;
  }
  char buf[48];
  if (u == 0)
    std::snprintf(buf, sizeof buf, "%.0f %s", bytes, units[u]);
  else
    std::snprintf(buf, sizeof buf, "%.*f %s", bytes < 10 ? 1 : 0, bytes, units[u]);
  return buf;
}

Problem parse_problem(const std::string& text, const std::string& name, double memory_bytes) {
  Lines lines(text, name);
  std::string_view line, rest, t;
  if (!lines.next(line)) lines.fail_at_end("missing comment line");

  Problem p;
  do {
    if (!lines.next(line)) lines.fail_at_end("missing counts line (NT NX C NCAND)");
  } while (line.find_first_not_of(" \t") == std::string_view::npos);
  rest = line;
  int64_t nt = 0, nx = 0, ncand = 0;
  double c = 0;
  if (!next_token(rest, t) || !to_int(t, nt) || !next_token(rest, t) || !to_int(t, nx) || !next_token(rest, t) ||
      !to_real(t, c) || !next_token(rest, t) || !to_int(t, ncand))
    lines.fail("counts line needs NT NX C NCAND", line);
  if (nt < 1 || nt > INT32_MAX) lines.fail("NT must be at least 1", line);
  // Every record has at least its diagonal line, so NT cannot exceed the
  // file's size; checked before the per-record table is taken.
  if (static_cast<uint64_t>(nt) > text.size())
    lines.fail(
        "NT of " + std::to_string(nt) + " records cannot fit in a file of " + std::to_string(text.size()) + " bytes",
        line);
  if (nx < 1 || nx > INT32_MAX) lines.fail("NX must be at least 1", line);
  if (ncand < 0 || ncand > nt) lines.fail("NCAND must lie between 0 and NT", line);
  if (!std::isfinite(c)) lines.fail("the coancestry limit C must be a finite number", line);
  if (!(c > 0)) lines.fail("the coancestry limit C must be above 0", line);
  p.nt = static_cast<int32_t>(nt);
  p.nx = static_cast<int32_t>(nx);
  p.c = c;
  if (!std::isfinite(p.limit())) lines.fail("the coancestry limit C is too large: 2 C NX^2 overflows", line);

  // Candidate index of each record, -1 for records that may not be chosen.
  std::vector<int32_t> slot(static_cast<size_t>(nt) + 1, -1);
  // A count from the file reserves no more than the file has lines for.
  const size_t room = std::min(static_cast<size_t>(ncand), lines_in(std::string_view(text).substr(lines.offset())));
  p.record.reserve(room);
  p.value.reserve(room);
  for (int64_t k = 0; k < ncand; ++k) {
    if (!lines.next(line)) lines.fail_at_end("missing candidate line " + std::to_string(k + 1));
    rest = line;
    int64_t rec = 0;
    double v = 0;
    if (!next_token(rest, t) || !to_int(t, rec)) lines.fail("candidate line needs a record number", line);
    if (!next_token(rest, t) || !to_real(t, v)) lines.fail("candidate line needs a value", line);
    if (!std::isfinite(v)) lines.fail("candidate value is not a finite number", line);
    if (std::abs(v) > std::numeric_limits<float>::max())
      lines.fail("candidate value lies outside the single-precision range", line);
    if (rec < 1 || rec > nt) lines.fail("candidate record number outside 1..NT", line);
    if (slot[static_cast<size_t>(rec)] >= 0) lines.fail("candidate listed twice", line);
    slot[static_cast<size_t>(rec)] = static_cast<int32_t>(p.record.size());
    p.record.push_back(static_cast<int32_t>(rec));
    p.value.push_back(v);
    bool label_open = rest.find_first_not_of(" \t") == std::string_view::npos || line.size() >= kFullLine;
    std::string_view after;
    while (lines.peek(after) && is_label_line(after, label_open)) {
      lines.next(after);
      label_open = after.size() >= kFullLine;
    }
  }

  const int n = p.n();
  p.a = candidate_block(n, memory_bytes);
  // Elements so large that x'Ax over NX^2 pairs, or a sum of squares over a
  // row, overflows cannot be computed with.
  const double most = std::numeric_limits<double>::max();
  const double largest_element = std::min(most / (double(nx) * double(nx)), std::sqrt(most / std::max(n, 1)));
  std::vector<char> has_diagonal(static_cast<size_t>(n), 0);
  while (lines.next(line)) {
    rest = line;
    if (!next_token(rest, t)) continue;  // a blank line holds nothing
    int64_t i = 0, j = 0;
    double aij = 0;
    if (!to_int(t, i) || !next_token(rest, t) || !to_int(t, j) || !next_token(rest, t) || !to_real(t, aij))
      lines.fail("matrix line needs I J A(I,J)", line);
    if (i < 1 || i > nt || j < 1 || j > nt) lines.fail("matrix index outside 1..NT", line);
    if (!std::isfinite(aij)) lines.fail("matrix element is not a finite number", line);
    if (std::abs(aij) > largest_element)
      lines.fail("matrix element is too large: sums of its products would overflow", line);
    const int32_t si = slot[static_cast<size_t>(i)], sj = slot[static_cast<size_t>(j)];
    if (si < 0 || sj < 0) continue;  // relationships of non-candidates do not enter the problem
    p.a(si, sj) = aij;
    p.a(sj, si) = aij;
    if (si == sj) has_diagonal[static_cast<size_t>(si)] = 1;
  }
  for (int k = 0; k < n; ++k)
    if (!has_diagonal[static_cast<size_t>(k)] || p.a(k, k) <= 0)
      throw ProblemError(name + ": candidate record " + std::to_string(p.record[static_cast<size_t>(k)]) +
                         " has no positive diagonal element A(I,I)");
  return p;
}

Problem read_problem(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw ProblemError(path + ": a folder, not a problem file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ProblemError(path + ": cannot open the problem file");
  std::string text;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  auto too_large = [&] {
    return MemoryError(size >= 0 ? "cannot allocate " + byte_text(double(size)) + " to hold the problem file " + path
                                 : "cannot hold the problem file " + path + " in memory");
  };
  try {
    if (size >= 0) {
      text.resize(static_cast<size_t>(size));
      in.read(text.data(), size);
    } else {  // not a regular file: read what comes
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  } catch (const std::bad_alloc&) {
    throw too_large();
  } catch (const std::length_error&) {
    throw too_large();
  }
  if (in.bad() || (size >= 0 && in.gcount() != size)) throw ProblemError(path + ": cannot read the problem file");
  return parse_problem(text, path);
}

}  // namespace quorv
