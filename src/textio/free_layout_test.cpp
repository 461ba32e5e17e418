/*
 * Checks the free layout two ways: single fields from free_field and append_free_field, and whole
 * writes from FreeLayout by the lines they break into. Fields are compared with expected strings
 * and with a reference that rounds each real's exact decimal expansion by hand, first on chosen
 * ties and then on thousands of random doubles and their single twins. The layout tests add up
 * field widths (12 per 32-bit integer, 15 per single, 24 per double) so that values land at or
 * just past the 80-character line end.
 */
#include "textio/free_layout.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/blanks.h"

namespace textio {
namespace {

// Expected fields are written with underscores for blanks and turned into blanks by b, so the
// counts can be read; ProblemFileValues writes the same fields with literal blanks.
constexpr auto b = testing_support::underscores_as_blanks;

TEST(FreeField, Examples) {
  EXPECT_EQ(free_field(int32_t{8}), b("___________8"));
  EXPECT_EQ(free_field(int16_t{8}), b("______8"));
  EXPECT_EQ(free_field(int32_t{-2147483647 - 1}), b("_-2147483648"));
  EXPECT_EQ(free_field(int16_t{-32768}), b("_-32768"));

  // Cases sit on both sides of each border of the fixed form: 0.1 and just below it, 9999999 and
  // 1e7, and zero. 0.05f and 0.01f show that a single's exact value, not its shortest decimal, is
  // what gets rounded.
  const std::pair<float, const char*> singles[] = {
      {12.5f, "___12.50000____"},  {0.5f, "__0.5000000____"},       {1e6f, "___1000000.____"},
      {-1.25f, "__-1.250000____"}, {0.05f, "__5.0000001E-02"},      {0.0f, "__0.0000000E+00"},
      {-0.05f, "_-5.0000001E-02"}, {1e7f, "__1.0000000E+07"},       {0.1f, "__0.1000000____"},
      {-0.5f, "_-0.5000000____"},  {9999999.0f, "___9999999.____"}, {std::nextafter(0.1f, 0.0f), "__9.9999994E-02"},
      {0.01f, "__9.9999998E-03"},
  };
  for (const auto& [v, want] : singles) {
    SCOPED_TRACE(v);
    EXPECT_EQ(free_field(v), b(want));
  }

  // 1e14 is still fixed, with the point after all 15 digits; 1e15 already takes the exponent form.
  const std::pair<double, const char*> doubles[] = {
      {1.0, "___1.00000000000000_____"},
      {10.0, "___10.0000000000000_____"},
      {1.125, "___1.12500000000000_____"},
      {0.5, "__0.500000000000000_____"},
      {0.0625, "__6.250000000000000E-002"},
      {0.0125, "__1.250000000000000E-002"},
      {0.0, "__0.000000000000000E+000"},
      {-0.5, "_-0.500000000000000_____"},
      {1e14, "___100000000000000._____"},
      {1e15, "__1.000000000000000E+015"},
      {-1e-300, "_-1.000000000000000E-300"},
      // The 15-digit rounding decides the form; the exponent form then shows 16 digits.
      {0.09999999999999999, "__0.100000000000000_____"},
      {999999999999999.9, "__9.999999999999999E+014"},
      {99999999999999.99, "___100000000000000._____"},
  };
  for (const auto& [v, want] : doubles) {
    SCOPED_TRACE(v);
    EXPECT_EQ(free_field(v), b(want));
  }
}

TEST(FreeField, ProblemFileValues) {
  EXPECT_EQ(free_field(int32_t{8}), "           8");
  EXPECT_EQ(free_field(int32_t{-123}), "        -123");

  const std::vector<std::pair<float, std::string>> singles = {
      {12.5f, "   12.50000    "},  {0.5f, "  0.5000000    "},       {1e6f, "   1000000.    "},
      {-1.25f, "  -1.250000    "}, {0.05f, "  5.0000001E-02"},      {0.0f, "  0.0000000E+00"},
      {1e7f, "  1.0000000E+07"},   {9999999.0f, "   9999999.    "}, {0.1f, "  0.1000000    "},
      {-0.05f, " -5.0000001E-02"}, {123.456f, "   123.4560    "},
  };
  for (const auto& [v, want] : singles) EXPECT_EQ(free_field(v), want) << v;

  const std::vector<std::pair<double, std::string>> doubles = {
      {1.0, "   1.00000000000000     "},    {10.0, "   10.0000000000000     "},
      {1.125, "   1.12500000000000     "},  {0.5, "  0.500000000000000     "},
      {0.0625, "  6.250000000000000E-002"}, {0.0125, "  1.250000000000000E-002"},
      {0.0, "  0.000000000000000E+000"},    {-0.25, " -0.250000000000000     "},
      {1e15, "  1.000000000000000E+015"},   {123456789012345.0, "   123456789012345.     "},
      {1e-300, "  1.000000000000000E-300"}, {0.09999999999999999, "  0.100000000000000     "},
  };
  for (const auto& [v, want] : doubles) EXPECT_EQ(free_field(v), want) << v;

  // append_free_field adds to what out already holds: the 'x', then the 7-character 16-bit field,
  // then the 15-character single field.
  std::string out = "x";
  append_free_field(out, int16_t{-7});
  append_free_field(out, 0.5f);
  EXPECT_EQ(out, "x     -7  0.5000000    ");
}

// The field of a finite real as the free layout defines it, from the value's
// whole decimal expansion rounded half up by hand: no guard digits, no
// shortcuts.
std::string reference_field(double v, int sig, size_t fixed_width, size_t trail, int exp_digits) {
  // Rounds m half up to count significant digits and sets exp10 to the power of ten of the first
  // digit, after any carry.
  auto round_to = [](double m, int count, int& exp10) {
    char buf[1200];
    // 1100 digits after the point print the exact decimal expansion of any double, so nothing has
    // been rounded yet.
    auto r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::scientific, 1100);
    const std::string text(buf, r.ptr);
    const size_t e = text.find('e');
    // The digits without the point: the leading digit, then the fraction.
    std::string all = text.substr(0, 1) + text.substr(2, e - 2);
    exp10 = std::stoi(text.substr(e + 1));
    std::string digits = all.substr(0, static_cast<size_t>(count));
    // Only the first dropped digit decides, which is exact half-up because the expansion is
    // complete. Trailing 9s carry into zeros; when every kept digit was 9 the digits become 1 and
    // zeros and the exponent grows, so 999999999999999.9 to 15 digits gives 100000000000000 with
    // exponent 15.
    if (all[static_cast<size_t>(count)] >= '5') {
      size_t k = digits.size();
      while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
      if (k == 0) {
        digits = "1" + digits.substr(1);
        ++exp10;
      } else {
        ++digits[k - 1];
      }
    }
    return digits;
  };
  const double m = std::fabs(v);
  // -0.0 is not below zero, so it gets no sign.
  const std::string sign = v < 0 ? "-" : "";
  int e = 0;
  // Zero skips the fixed form and takes the exponent form with all-zero digits and exponent 0.
  if (m != 0) {
    const std::string d = round_to(m, sig, e);
    // The exponent after rounding to sig digits chooses the form: -1 up to sig-1 is fixed.
    // 0.09999999999999999 carries to exponent -1 and is fixed as 0.100000000000000; 1e15 has
    // exponent 15 = sig and is not.
    if (e >= -1 && e < sig) {
      const std::string fixed =
          e < 0 ? "0." + d : d.substr(0, static_cast<size_t>(e + 1)) + "." + d.substr(static_cast<size_t>(e + 1));
      const std::string s = sign + fixed;
      return std::string(fixed_width - s.size(), ' ') + s + std::string(trail, ' ');
    }
  }
  // The exponent form rounds the exact value afresh to sig+1 digits instead of extending d. The
  // single just below 0.1 keeps exponent -2 at 7 digits and becomes 9.9999994E-02 at 8.
  const std::string d = m != 0 ? round_to(m, sig + 1, e) : std::string(static_cast<size_t>(sig + 1), '0');
  std::string mag = std::to_string(std::abs(e));
  // The exponent's magnitude is zero-padded to exp_digits.
  mag.insert(0, static_cast<size_t>(exp_digits) - mag.size(), '0');
  const std::string s = sign + d.substr(0, 1) + "." + d.substr(1) + "E" + (e < 0 ? "-" : "+") + mag;
  // The exponent form is right-aligned in the whole field, fixed_width plus trail, with no
  // trailing blanks.
  return std::string(fixed_width + trail - s.size(), ' ') + s;
}

// Ties (relationship values are sums of powers of 1/2) and near-ties are
// where a shortcut in the rounding would show.
TEST(FreeField, RealsRoundTheExactValue) {
  // Doubles: 15 digits, fixed part 19 wide, 5 trailing blanks, 3 exponent digits; singles: 7, 11,
  // 4 and 2.
  auto check_double = [](double v) { ASSERT_EQ(free_field(v), reference_field(v, 15, 19, 5, 3)) << v; };
  auto check_single = [](float v) { ASSERT_EQ(free_field(v), reference_field(v, 7, 11, 4, 2)) << v; };
  for (float v : {12.5f, 0.5f, 1e6f, -1.25f, 0.05f, 0.0f, 1e7f, 3.3333333f, 0.099999999f}) check_single(v);
  // 5.9604644775390625e-08 ends in an exact 5 at the sixteenth digit: a tie the exponent form must
  // round up, to ...063.
  for (double v : {-0.0, 5.9604644775390625e-08, 2.931594848632812500e-03, 1.0, 10.0, 1.125, 0.5, 0.0625, 0.0125, 0.0,
                   -0.25, 1e15, 0.75390625, 1.0 / 3.0})
    check_double(v);

  // Relationship-like values over many magnitudes, and their single-precision twins.
  std::mt19937_64 rng(7);
  for (int k = 0; k < 20000; ++k) {
    // A mantissa in [0, 1) from the top 53 random bits, scaled by a power of ten from -20 to 19,
    // with the sign alternating.
    const double mant = std::ldexp(static_cast<double>(rng() >> 11), -53);
    const double v = (k % 2 ? -1.0 : 1.0) * mant * std::pow(10.0, static_cast<int>(rng() % 40) - 20);
    check_double(v);
    check_single(static_cast<float>(v));
    // ASSERT inside the lambdas only leaves the lambda, so the loop checks for a failure itself.
    if (HasFailure()) return;  // one value shows the fault
  }
}

TEST(FreeField, NotANumberAndInfinity) {
  // Not-a-number and the infinities are right-aligned in the field of their type: 24 for a double,
  // 15 for a single.
  EXPECT_EQ(free_field(std::nan("")), b("_____________________NaN"));
  EXPECT_EQ(free_field(-HUGE_VALF), b("______-Infinity"));
  EXPECT_EQ(free_field(HUGE_VAL), b("________________Infinity"));
}

TEST(FreeLayout, NumbersAndTextsOnOneLine) {
  // Integers take 12 characters each with no blank between them; the text after a number gets one
  // blank.
  EXPECT_EQ(FreeLayout().add(int32_t{8}).add(int32_t{2}).add("x").lines(),
            std::vector<std::string>{b("___________8___________2_x")});
  EXPECT_EQ(FreeLayout().add("Done").lines(), std::vector<std::string>{" Done"});
  // Texts follow texts directly; trailing blanks of the last field stay.
  EXPECT_EQ(FreeLayout().add("*** Sorry ... could not find datafile: ").add("ped.txt").lines(),
            std::vector<std::string>{" *** Sorry ... could not find datafile: ped.txt"});
  EXPECT_EQ(FreeLayout().add(0.5f).lines(), std::vector<std::string>{b("__0.5000000____")});
  // An empty write still yields one, empty, line.
  EXPECT_EQ(FreeLayout().lines(), std::vector<std::string>{""});
}

TEST(FreeLayout, CountsAndMatrixLines) {
  // 12 + 12 + 24 + 12 = 60 characters, all on one line.
  EXPECT_EQ(FreeLayout().add(int32_t{8}).add(int32_t{2}).add(0.0125).add(int32_t{5}).lines(),
            std::vector<std::string>{b("___________8___________2__1.250000000000000E-002___________5")});
  EXPECT_EQ(FreeLayout().add(int32_t{1}).add(int32_t{1}).add(1.0).lines(),
            std::vector<std::string>{b("___________1___________1___1.00000000000000_____")});
}

// A candidate line: a 12-character record number and a 15-character value
// leave 52 characters for a label behind its blank.
TEST(FreeLayout, CandidateLabelWrapping) {
  // 12 + 15 = 27 characters; with the blank before the label, 28 are used and 52 remain.
  const std::string prefix = b("___________5___12.50000____");
  auto candidate = [](size_t label_length) {
    std::string label;
    for (size_t i = 0; i < label_length; ++i) label += static_cast<char>('a' + i % 26);
    return std::pair{label, FreeLayout().add(int32_t{5}).add(12.5f).add(label).lines()};
  };
  {
    auto [label, lines] = candidate(3);
    EXPECT_EQ(lines, std::vector<std::string>{prefix + " " + label});
  }
  {
    auto [label, lines] = candidate(52);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], prefix + " " + label);
    EXPECT_EQ(lines[0].size(), 80u);
  }
  {
    // Exactly one too many: the first 52 characters stay, the last moves on.
    auto [label, lines] = candidate(53);
    EXPECT_EQ(lines, (std::vector<std::string>{prefix + " " + label.substr(0, 52), " " + label.substr(52)}));
  }
  // 54 to 79 characters move whole to the next line; 79 plus the leading blank fills it exactly.
  for (size_t n : {54u, 79u}) {
    SCOPED_TRACE(n);
    auto [label, lines] = candidate(n);
    EXPECT_EQ(lines, (std::vector<std::string>{prefix, " " + label}));
  }
  {
    // Longer than a line: split, each part begun with one blank.
    auto [label, lines] = candidate(170);
    // 170 characters split as 79 + 79 + 12, each part after its blank.
    EXPECT_EQ(lines, (std::vector<std::string>{prefix, " " + label.substr(0, 79), " " + label.substr(79, 79),
                                               " " + label.substr(158)}));
  }
}

TEST(FreeLayout, NumberThatDoesNotFitStartsTheNextLine) {
  FreeLayout layout;
  // Six fields fill 72 columns; the seventh would end at 84, past 80.
  for (int i = 0; i < 7; ++i) layout.add(int32_t{i});  // 84 characters
  auto lines = layout.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 72u);
  EXPECT_EQ(lines[1], b("___________6"));

  // Three doubles take 72; a fourth moves on whole.
  auto doubles = FreeLayout().add(1.0).add(2.0).add(3.0).add(4.0).lines();
  // Three doubles end at column 72; the fourth would end at 96.
  ASSERT_EQ(doubles.size(), 2u);
  EXPECT_EQ(doubles[1], b("___4.00000000000000_____"));
}

TEST(FreeLayout, LongTextAtTheStartIsSplit) {
  const std::string text(100, 'p');
  // After the leading blank, 79 characters fill the first line and the other 21 go to the second.
  EXPECT_EQ(FreeLayout().add(text).lines(),
            (std::vector<std::string>{" " + text.substr(0, 79), " " + text.substr(79)}));
  // A path after a text that leaves too little room moves on whole.
  const std::string head(60, 'h'), path(30, 'q');
  // The head ends at column 61 and the path would end at 91. Texts following texts take no blank,
  // but the moved path begins with one.
  EXPECT_EQ(FreeLayout().add(head).add(path).lines(), (std::vector<std::string>{" " + head, " " + path}));
}

}  // namespace
}  // namespace textio
