#include "textio/free_read.h"

#include "textio/text_error.h"

namespace textio {

// Placeholder until the free-format reader lands.
void read_free(LineSource& src, std::initializer_list<Item>) {
  throw TextError("free-format read not built yet (" + src.where() + ")");
}
std::string read_whole_line(LineSource& src, size_t) {
  throw TextError("whole-line read not built yet (" + src.where() + ")");
}
bool parse_i16(std::string_view, int16_t&) { return false; }
bool parse_i32(std::string_view, int32_t&) { return false; }
bool parse_f32(std::string_view, float&) { return false; }
bool parse_f64(std::string_view, double&) { return false; }

}  // namespace textio
