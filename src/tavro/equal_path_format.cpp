// The lines of the mixed-integer problem file in the free layout; the matrix
// part, which can run to tens of millions of lines, is laid into a raw buffer
// from cached fields.
#include <array>
#include <cstring>
#include <vector>

#include "storage/allocatable_storage.h"
#include "tavro/equal_path.h"
#include "textio/free_layout.h"
#include "textio/text_error.h"

namespace tavro {

void append_candidate_line(std::string& out, int32_t record, float ebv, std::string_view family) {
  out += textio::FreeLayout().add(record).add(ebv).add(family).text();
  out += '\n';
}

void write_matrix_lines(std::ostream& out, int32_t n, const std::string& file) {
  // Relationship values repeat a great deal (1, 0.5, 0.25, ...): a
  // direct-mapped cache of formatted elements saves most of the formatting,
  // and the index fields are formatted once each. Lines are laid into a raw
  // buffer that is written in large chunks.
  struct Slot {
    uint64_t bits = 0;
    bool used = false;
    std::array<char, 24> text{};
  };
  constexpr size_t kIndex = 12, kValue = 24, kLine = 2 * kIndex + kValue + 1;
  std::vector<Slot> cache(size_t{1} << 14);
  std::string index_fields;
  index_fields.reserve(static_cast<size_t>(n > 0 ? n : 0) * kIndex);
  for (int32_t i = 1; i <= n; ++i) textio::append_free_field(index_fields, i);

  constexpr size_t kChunk = size_t{1} << 22;
  std::vector<char> buf(kChunk);
  size_t used = 0;
  std::string field;

  auto flush = [&] {
    out.write(buf.data(), static_cast<std::streamsize>(used));
    if (!out) throw textio::TextError("cannot write file \"" + file + "\"");
    used = 0;
  };

  for (int32_t i = 1; i <= n; ++i) {
    const char* row_field = index_fields.data() + static_cast<size_t>(i - 1) * kIndex;
    const double* row = &storage::A(i, i);  // row i is contiguous from column i on
    for (int32_t j = i; j <= n; ++j) {
      const double a = row[j - i];
      if (!(a > 0 || a < 0)) continue;
      uint64_t bits;
      std::memcpy(&bits, &a, sizeof bits);
      Slot& s = cache[(bits * 0x9E3779B97F4A7C15ULL) >> 50];
      if (!s.used || s.bits != bits) {
        field.clear();
        textio::append_free_field(field, a);
        s.used = true;
        s.bits = bits;
        std::memcpy(s.text.data(), field.data(), kValue);
      }
      if (used + kLine > buf.size()) flush();
      char* p = buf.data() + used;
      std::memcpy(p, row_field, kIndex);
      std::memcpy(p + kIndex, index_fields.data() + static_cast<size_t>(j - 1) * kIndex, kIndex);
      std::memcpy(p + 2 * kIndex, s.text.data(), kValue);
      p[kLine - 1] = '\n';
      used += kLine;
    }
  }
  flush();
}

}  // namespace tavro
