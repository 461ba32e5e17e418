#include "textio/number_forms.h"

namespace textio {

// Placeholders until the number forms land.
std::string int_w(int64_t v, int) { return std::to_string(v); }
std::string int_min(int64_t v) { return std::to_string(v); }
std::string fixed_2_8(double v) { return std::to_string(v); }
std::string exp_13(double v) { return std::to_string(v); }
std::string real_default(float v) { return std::to_string(v); }
std::string real_min(float v) { return std::to_string(v); }
std::string number_text(int16_t v) { return std::to_string(v); }
std::string number_text(int32_t v) { return std::to_string(v); }
std::string number_text(float v) { return std::to_string(v); }
std::string number_text(double v) { return std::to_string(v); }

}  // namespace textio
