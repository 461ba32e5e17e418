/*
 * Checks each number form against exact texts, written with underscores where the form has blanks
 * and passed through b. The cases sit at the edges: the switch between fixed and exponent form,
 * rounding that carries into a new digit, signed zero, overflow to asterisks, three-digit
 * exponents, and NaN and infinity.
 */
#include "textio/number_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/blanks.h"
#include "textio/free_layout.h"

namespace textio {
namespace {

constexpr auto b = testing_support::underscores_as_blanks;

struct RealCase {
  float value;
  const char* default_form;
  const char* minimal_form;
};

TEST(NumberForms, DefaultAndMinimalRealForms) {
  // 25.75 rounds to the digits 2575000 with decimal exponent 1, so the point follows two digits:
  // "25.75000", right-aligned in 11 and followed by four blanks. 0.025 has exponent -2, below the
  // fixed range, so it takes ".2500000" and E-01, the exponent plus one.
  const RealCase cases[] = {
      {25.75f, "___25.75000____", "25.75000"},
      {123.456f, "___123.4560____", "123.4560"},
      {2.5f, "___2.500000____", "2.500000"},
      {0.15f, "___.1500000____", ".1500000"},
      {0.5f, "___.5000000____", ".5000000"},
      {0.0f, "____.000000____", ".000000"},
      {-0.0f, "____.000000____", ".000000"},
      {-3.5f, "__-3.500000____", "-3.500000"},
      {-0.5f, "__-.5000000____", "-.5000000"},
      {1e6f, "___1000000.____", "1000000."},
      {0.025f, "___.2500000E-01", ".2500000E-01"},
      {0.05f, "___.5000000E-01", ".5000000E-01"},
      {1e7f, "___.1000000E+08", ".1000000E+08"},
      {-0.05f, "__-.5000000E-01", "-.5000000E-01"},
      {1.5f, "___1.500000____", "1.500000"},
      {9999999.0f, "___9999999.____", "9999999."},
      {12345678.0f, "___.1234568E+08", ".1234568E+08"},
      {0.1f, "___.1000000____", ".1000000"},
      // The float just below 0.1 keeps its 7 digits below 0.1: exponent form.
      {std::nextafter(0.1f, 0.0f), "___.9999999E-01", ".9999999E-01"},
      // The single nearest 0.01 lies below it and rounds up to it in 7 digits.
      {0.01f, "___.1000000E-01", ".1000000E-01"},
      {3.4e38f, "___.3400000E+39", ".3400000E+39"},
      {std::numeric_limits<float>::denorm_min(), "___.1401298E-44", ".1401298E-44"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(real_default(c.value), b(c.default_form));
    EXPECT_EQ(real_min(c.value), c.minimal_form);
  }
}

// int_w fills all w places with asterisks only when the text is longer than w; ten digits fit ten
// places exactly.
TEST(NumberForms, IntegerInWidth) {
  EXPECT_EQ(int_w(8, 7), b("______8"));
  EXPECT_EQ(int_w(-42, 10), b("_______-42"));
  EXPECT_EQ(int_w(2147483647, 12), b("__2147483647"));
  EXPECT_EQ(int_w(-2147483647, 12), b("_-2147483647"));
  // Eleven characters do not fit in ten.
  EXPECT_EQ(int_w(-1234567890, 10), "**********");
  EXPECT_EQ(int_w(1234567890, 10), "1234567890");
  EXPECT_EQ(int_min(-17), "-17");
  EXPECT_EQ(int_min(0), "0");
}

// 0.125 is exact in binary and rounds away from zero to 0.13, while -0.001 rounds to zero and
// drops its "-". 99999.996 becomes 100000.00 and -10000.0 becomes -10000.00; both have nine
// characters, so both give asterisks.
TEST(NumberForms, FixedTwoDecimalsInEight) {
  const std::pair<double, const char*> cases[] = {
      {0.0123, "____0.01"},    {0.0, "____0.00"},      {1.5, "____1.50"},      {12.345678, "___12.35"},
      {-0.5, "___-0.50"},      {0.125, "____0.13"},    {0.004, "____0.00"},    {0.005, "____0.01"},
      {-0.001, "____0.00"},    {9.996, "___10.00"},    {0.996, "____1.00"},    {99999.99, "99999.99"},
      {99999.996, "********"}, {-9999.99, "-9999.99"}, {-10000.0, "********"}, {1e300, "********"},
  };
  for (const auto& [v, want] : cases) {
    SCOPED_TRACE(v);
    EXPECT_EQ(fixed_2_8(v), b(want));
  }
}

// At five significant digits 9.999951 carries to 1.0000E+01. 9.99996e99 carries into exponent 100,
// where three digits replace the "E".
TEST(NumberForms, ExponentFormOfThirteen) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "___1.0000E+00"},        {-12.5, "__-1.2500E+01"},      {0.05, "___5.0000E-02"},
      {1.0e-100, "___1.0000-100"},   {-2.5e200, "__-2.5000+200"},   {0.0, "___0.0000E+00"},
      {20.0, "___2.0000E+01"},       {1.0 / 60.0, "___1.6667E-02"}, {9.999951, "___1.0000E+01"},
      {9.99994999, "___9.9999E+00"}, {9.99996e99, "___1.0000+100"}, {1.7976931348623157e308, "___1.7977+308"},
  };
  for (const auto& [v, want] : cases) {
    SCOPED_TRACE(v);
    EXPECT_EQ(exp_13(v), b(want));
  }
}

TEST(NumberForms, NotANumberAndInfinityFillTheirFields) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(exp_13(nan), b("__________NaN"));
  EXPECT_EQ(exp_13(-inf), b("____-Infinity"));
  // "Infinity" is exactly eight characters, so it fills the field with no blanks.
  EXPECT_EQ(fixed_2_8(inf), "Infinity");
  EXPECT_EQ(real_default(std::numeric_limits<float>::quiet_NaN()), b("____________NaN"));
  EXPECT_EQ(real_min(-std::numeric_limits<float>::infinity()), "-Infinity");
}

TEST(NumberForms, NumberText) {
  EXPECT_EQ(number_text(int32_t{20}), "20");
  EXPECT_EQ(number_text(int32_t{3600}), "3600");
  EXPECT_EQ(number_text(int16_t{0}), "0");
  EXPECT_EQ(number_text(int16_t{-7}), "-7");
  EXPECT_EQ(number_text(10.0), "10.0000000000000");
  EXPECT_EQ(number_text(12.5), "12.5000000000000");
  EXPECT_EQ(number_text(0.5), "0.500000000000000");
  EXPECT_EQ(number_text(1.0), "1.00000000000000");
  EXPECT_EQ(number_text(0.0025), "2.500000000000000E-003");
  EXPECT_EQ(number_text(0.05), "5.000000000000000E-002");
  EXPECT_EQ(number_text(-0.05), "-5.000000000000000E-002");
  EXPECT_EQ(number_text(0.5f), "0.5000000");
  EXPECT_EQ(number_text(0.05f), "5.0000001E-02");
}

}  // namespace
}  // namespace textio
