/*
 * Reads and writes the plain-text problem and vector files. A reader loads the whole file into
 * memory and Tokens walks its whitespace-separated tokens, keeping the position so every error can
 * give the file and line. Each count is checked against the bytes left before anything is
 * allocated for it, and large arrays are allocated through allocating() so a failure names what
 * could not be had and its size. Writers build the whole text in a string and write it in one
 * call.
 */
#include "cone/problem_io.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "cone/out_of_memory.h"

namespace cone {
namespace {

struct FileCloser {
  // Used as the deleter of File, so a throw on any path still closes the file.
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Walks the tokens of a text held in memory.
class Tokens {
 public:
  Tokens(std::string path, std::string text) : path_(std::move(path)), text_(std::move(text)) {}

  // An empty token can only mean the text has run out, since spaces are skipped first.
  std::string_view word() {
    skip_space();
    size_t start = pos_;
    while (pos_ < text_.size() && !is_space(text_[pos_])) ++pos_;
    if (start == pos_) fail("unexpected end of file");
    return std::string_view(text_).substr(start, pos_ - start);
  }
  void expect(std::string_view w) {
    std::string_view got = word();
    if (got != w) fail("expected '" + std::string(w) + "' but found '" + std::string(got) + "'");
  }
  int integer() {
    std::string_view w = word();
    int v = 0;
    // The whole token must convert; "12x" or an int out of range is refused.
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || p != w.data() + w.size()) fail("'" + std::string(w) + "' is not an integer");
    return v;
  }
  int count() {
    int v = integer();
    if (v < 0) fail("negative count");
    return v;
  }
  // A count of items that follow, each taking at least `item_bytes` of text
  // (its token and a separator), checked against what is left of the file
  // before anything is allocated for them.
  int count(const char* what, int item_bytes) {
    const int v = count();
    // One byte is added for the last item, which needs no separator after it. The product is taken
    // in double so a huge count cannot overflow: 2000000000 variables of 2 bytes against 20 bytes
    // fail.
    const double room = static_cast<double>(text_.size() - pos_) + 1.0;
    if (static_cast<double>(v) * item_bytes > room)
      fail(std::to_string(v) + " " + what + " cannot fit in the " + std::to_string(text_.size() - pos_) +
           " bytes left in the file");
    return v;
  }
  double number() {
    std::string_view w = word();
    double v = 0;
    // Out-of-range text such as 1e400 fails the conversion itself; nan and inf convert but are
    // refused next.
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || p != w.data() + w.size()) fail("'" + std::string(w) + "' is not a number");
    if (!std::isfinite(v)) fail("'" + std::string(w) + "' is not a finite number");
    return v;
  }
  bool at_end() {
    skip_space();
    return pos_ >= text_.size();
  }
  const std::string& path() const { return path_; }
  [[noreturn]] void fail(const std::string& what) const {
    size_t line = 1;
    // The line is counted from the newlines before the current position, which is just past the
    // last token read.
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n';
    throw std::runtime_error(path_ + ", line " + std::to_string(line) + ": " + what);
  }

 private:
  static bool is_space(char ch) { return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t'; }
  void skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }
  std::string path_;
  std::string text_;
  size_t pos_ = 0;
};

// The values of `name` (c, b or h); each array is allocated once, at the size
// its count gives, so a failure names the array and its size.
void read_values(Tokens& t, const char* name, std::vector<double>& out, int count) {
  // Eight bytes per double, for the size named on failure.
  allocating("the " + std::to_string(count) + " values of " + name + " in " + t.path(), 8.0 * count,
             [&] { out.resize(static_cast<size_t>(count)); });
  for (double& v : out) v = t.number();
}

SparseMatrix read_matrix(Tokens& t, const char* name, int rows, int cols) {
  t.expect(name);
  // Six bytes at least per entry: three one-character tokens, each followed by a separator.
  int nnz = t.count("entries", 6);  // "r c v" and a separator
  const std::string entries_of = std::to_string(nnz) + " entries of " + name + " in " + t.path();
  auto entries = allocating("the " + entries_of, static_cast<double>(sizeof(Triplet)) * nnz,
                            [&] { return std::vector<Triplet>(static_cast<size_t>(nnz)); });
  for (Triplet& e : entries) {
    e.row = t.integer();
    e.col = t.integer();
    e.value = t.number();
    // Indices are checked entry by entry, so from_triplets receives only entries inside the
    // matrix.
    if (e.row < 0 || e.row >= rows || e.col < 0 || e.col >= cols)
      t.fail(std::string("entry of ") + name + " outside the matrix");
  }
  // The compressed columns beside the entries: a row index and a value each.
  return allocating("the compressed columns of the " + entries_of, 12.0 * nnz + 4.0 * (cols + 1.0),
                    [&] { return from_triplets(rows, cols, std::move(entries)); });
}

// Writes entries column by column, in the stored order; read_matrix sorts them again anyway.
void append_matrix(std::string& out, const char* name, const SparseMatrix& M) {
  out += name;
  out += ' ';
  out += std::to_string(M.nnz());
  out += '\n';
  for (int j = 0; j < M.cols; ++j)
    for (int k = M.colptr[j]; k < M.colptr[j + 1]; ++k) {
      out += std::to_string(M.rowind[k]);
      out += ' ';
      out += std::to_string(j);
      out += ' ';
      append_number(out, M.values[k]);
      out += '\n';
    }
}

void append_values(std::string& out, const char* name, const std::vector<double>& v) {
  out += name;
  out += '\n';
  for (double x : v) {
    append_number(out, x);
    out += '\n';
  }
}

}  // namespace

void append_number(std::string& out, double value) {
  char buf[32];
  // to_chars with no format gives the shortest text that reads back to the same double.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, p);
}

std::string read_whole_file(const std::string& path) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) throw std::runtime_error("cannot open " + path + " for reading");
  std::string text;
  std::error_code ec;
  // When the size is known the text is reserved once, so a failed allocation is named; otherwise
  // the string grows as 64 KiB chunks arrive.
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec) allocating("the text of " + path, static_cast<double>(size), [&] { text.reserve(size); });
  char buf[1 << 16];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f.get())) > 0) text.append(buf, got);
  // fread returns 0 both at the end and on an error, so ferror tells them apart.
  if (std::ferror(f.get())) throw std::runtime_error("cannot read " + path);
  return text;
}

void write_whole_file(const std::string& path, const std::string& text) {
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) throw std::runtime_error("cannot open " + path + " for writing");
  // The flush is checked so a failure of buffered data is reported, not lost when the file closes.
  if (std::fwrite(text.data(), 1, text.size(), f.get()) != text.size() || std::fflush(f.get()) != 0)
    throw std::runtime_error("cannot write " + path);
}

void write_problem(const std::string& path, const Problem& P) {
  std::string out;
  out.reserve(static_cast<size_t>(P.A.nnz() + P.G.nnz()) * 24 + 64);
  // The header must follow the order of the expects in read_problem.
  out += "cone-program\nn " + std::to_string(P.n) + " p " + std::to_string(P.p()) + " m " + std::to_string(P.m()) +
         " l " + std::to_string(P.l) + " soc " + std::to_string(P.soc.size());
  for (int q : P.soc) out += " " + std::to_string(q);
  out += '\n';
  append_values(out, "c", P.c);
  append_values(out, "b", P.b);
  append_values(out, "h", P.h);
  append_matrix(out, "A", P.A);
  append_matrix(out, "G", P.G);
  write_whole_file(path, out);
}

Problem read_problem(const std::string& path) {
  Tokens t(path, read_whole_file(path));
  t.expect("cone-program");
  Problem P;
  // Every variable, equality and cone row has its value of c, b or h below.
  t.expect("n");
  // Each variable, equality and cone row has one value of at least two bytes ahead; l is read with
  // the plain count since nothing follows it item by item.
  P.n = t.count("variables", 2);
  t.expect("p");
  int p = t.count("equalities", 2);
  t.expect("m");
  int m = t.count("cone rows", 2);
  t.expect("l");
  P.l = t.count();
  t.expect("soc");
  const int cones = t.count("cone sizes", 2);
  allocating("the " + std::to_string(cones) + " cone sizes in " + path, 4.0 * cones,
             [&] { P.soc.resize(static_cast<size_t>(cones)); });
  // Sizes only need to be nonnegative here; zero sizes and sizes that miss m are refused by
  // check().
  for (int& q : P.soc) q = t.count();
  t.expect("c");
  read_values(t, "c", P.c, P.n);
  t.expect("b");
  read_values(t, "b", P.b, p);
  t.expect("h");
  read_values(t, "h", P.h, m);
  P.A = read_matrix(t, "A", p, P.n);
  P.G = read_matrix(t, "G", m, P.n);
  // Anything after the G entries is refused, not ignored.
  if (!t.at_end()) t.fail("unexpected text after the problem");
  std::string bad = P.check();
  // Dimension errors found by check() are reported with the path but no line.
  if (!bad.empty()) throw std::runtime_error(path + ": " + bad);
  return P;
}

void write_vector(const std::string& path, const std::vector<double>& values) {
  std::string out;
  out.reserve(values.size() * 24);
  for (double v : values) {
    append_number(out, v);
    out += '\n';
  }
  write_whole_file(path, out);
}

std::vector<double> read_vector(const std::string& path) {
  Tokens t(path, read_whole_file(path));
  std::vector<double> v;
  while (!t.at_end()) v.push_back(t.number());
  return v;
}

}  // namespace cone
