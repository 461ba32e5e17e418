#include "quorv/problem.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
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

// A candidate or matrix line begins with an integer and a number; a
// continuation line of a family label holds only text.
bool is_number_line(std::string_view line) {
  std::string_view rest = line, t;
  int64_t i = 0;
  double d = 0;
  return next_token(rest, t) && to_int(t, i) && next_token(rest, t) && to_real(t, d);
}

}  // namespace

Problem parse_problem(const std::string& text, const std::string& name) {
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
  if (nx < 1 || nx > INT32_MAX) lines.fail("NX must be at least 1", line);
  if (ncand < 0 || ncand > nt) lines.fail("NCAND must lie between 0 and NT", line);
  if (!(c >= 0)) lines.fail("the coancestry limit C must not be negative", line);
  p.nt = static_cast<int32_t>(nt);
  p.nx = static_cast<int32_t>(nx);
  p.c = c;

  // Candidate index of each record, -1 for records that may not be chosen.
  std::vector<int32_t> slot(static_cast<size_t>(nt) + 1, -1);
  p.record.reserve(static_cast<size_t>(ncand));
  p.value.reserve(static_cast<size_t>(ncand));
  for (int64_t k = 0; k < ncand; ++k) {
    if (!lines.next(line)) lines.fail_at_end("missing candidate line " + std::to_string(k + 1));
    rest = line;
    int64_t rec = 0;
    double v = 0;
    if (!next_token(rest, t) || !to_int(t, rec)) lines.fail("candidate line needs a record number", line);
    if (!next_token(rest, t) || !to_real(t, v)) lines.fail("candidate line needs a value", line);
    if (rec < 1 || rec > nt) lines.fail("candidate record number outside 1..NT", line);
    if (slot[static_cast<size_t>(rec)] >= 0) lines.fail("candidate listed twice", line);
    slot[static_cast<size_t>(rec)] = static_cast<int32_t>(p.record.size());
    p.record.push_back(static_cast<int32_t>(rec));
    p.value.push_back(v);
    // The label may go on over lines of text only; skip them.
    std::string_view after;
    while (lines.peek(after) && !after.empty() && after.front() == ' ' && !is_number_line(after)) lines.next(after);
  }

  const int n = p.n();
  p.a = Eigen::MatrixXd::Zero(n, n);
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
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ProblemError(path + ": cannot open the problem file");
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return parse_problem(buffer.str(), path);
}

}  // namespace quorv
