/*
 * Writes the proportions file through one fixed stack buffer, formatting each line in place with
 * to_chars and writing the buffer out whenever another line might not fit.
 */
#include "filesocp/proportions.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace filesocp {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void write_proportions(const std::string& path, const std::vector<double>& share) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f) throw std::runtime_error("cannot open " + path + " for writing");
  // One line takes at most 11 + 1 + 24 + 1 characters.
  char buf[1 << 16];
  // Well above the 37 characters a line can take.
  constexpr size_t kLineRoom = 64;
  size_t used = 0;
  bool ok = true;
  const auto flush = [&] {
    // Once a write fails, ok stays false and later writes are skipped.
    ok = ok && std::fwrite(buf, 1, used, f.get()) == used;
    used = 0;
  };
  static constexpr char kHeader[] = "Record Share_of_census\n";
  for (char c : std::string_view(kHeader)) buf[used++] = c;
  for (size_t i = 1; i < share.size(); ++i) {
    // Flushing before a line that could overrun keeps to_chars from ever reaching the buffer's
    // end.
    if (used + kLineRoom > sizeof buf) flush();
    char* p = std::to_chars(buf + used, buf + sizeof buf, i).ptr;
    *p++ = ' ';
    p = std::to_chars(p, buf + sizeof buf, share[i]).ptr;
    *p++ = '\n';
    used = static_cast<size_t>(p - buf);
  }
  flush();
  // fflush before the closer's fclose, whose result is ignored, lets a failed write surface as an
  // exception.
  if (!ok || std::fflush(f.get()) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace filesocp
