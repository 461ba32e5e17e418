/*
 * Tests the free-format and whole-line reads on in-memory and file sources: how values are
 * separated, where a record continues or ends, how slashes and empty values leave items alone, and
 * how texts are quoted and cut. TextError messages are compared word for word, caught through
 * error_of. The parse tests cover integer range edges, accepted and rejected real forms, and a
 * round trip in which every number layout the system writes must read back as a double and as a
 * single within that layout's rounding.
 */
#include "textio/free_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/temp_dir.h"
#include "textio/free_layout.h"
#include "textio/number_forms.h"
#include "textio/text_error.h"

namespace textio {
namespace {

// The message of the TextError that `f` throws ("" when it throws none).
template <typename F>
std::string error_of(F f) {
  // Only TextError is caught; any other exception leaves the test.
  try {
    f();
  } catch (const TextError& e) {
    return e.what();
  }
  return "";
}

TEST(FreeRead, RecordContinuesOnNextLineAndRestIsDiscarded) {
  // The first line gives 1 and 2, and the record continues on the second line for the third item.
  StringSource src("1, 2\n3 4\n5\n");
  int32_t a = 0, b = 0, c = 0;
  read_free(src, {Item::i32(a), Item::i32(b), Item::i32(c)});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  // The 4 went with the rest of its line: the next read starts on the next line.
  read_free(src, {Item::i32(a)});
  EXPECT_EQ(a, 5);
}

TEST(FreeRead, SeparatorsEmptyLinesAndExtraFields) {
  // Lines that are empty or hold only blanks or a tab are passed over. A comma with tabs or blanks
  // around it is one separator, and the words after the fourth value are discarded.
  StringSource src("\n   \n\t\n 7\t,\t8 ,9,  10  extra words\n");
  int16_t a = 0, b = 0;
  int32_t c = 0;
  double d = 0;
  read_free(src, {Item::i16(a), Item::i16(b), Item::i32(c), Item::f64(d)});
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
  EXPECT_EQ(c, 9);
  EXPECT_EQ(d, 10.0);
  // The read ended on the fourth line, the one holding the values.
  EXPECT_EQ(src.line_number(), 4);
}

TEST(FreeRead, SlashAndEmptyValuesLeaveItemsUnchanged) {
  struct Case {
    const char* line;
    int32_t a, b, c;
  };
  // Each item starts at -1, so -1 in a case means the item was left unchanged. In '1 , , , 4' the
  // first comma only separates, the next two are empty values for b and c, and the 4 is discarded;
  // a leading comma is an empty value for a.
  const Case cases[] = {
      {"1,,3", 1, -1, 3}, {"1, ,3", 1, -1, 3}, {",2,3", -1, 2, 3},  {"1/ 2 3", 1, -1, -1},
      {"1 2/", 1, 2, -1}, {"/", -1, -1, -1},   {"1,2,,", 1, 2, -1}, {"1 , , , 4", 1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The line after each case shows that the next read starts on a fresh line, even after a
    // slash.
    StringSource src(std::string(c.line) + "\nnext\n");
    int32_t a = -1, b = -1, cc = -1;
    read_free(src, {Item::i32(a), Item::i32(b), Item::i32(cc)});
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(cc, c.c);
    std::string rest;
    read_free(src, {Item::text(rest, 10)});
    EXPECT_EQ(rest, "next");
  }
}

TEST(FreeRead, Texts) {
  struct Case {
    const char* line;
    size_t length;
    const char* want;
  };
  // Unquoted texts stop at a blank, comma or slash, and quotes keep them. An apostrophe inside an
  // unquoted text is an ordinary character, a quote of the other kind inside a quoted text is
  // kept, and the cut to length applies after quotes are resolved.
  const Case cases[] = {
      {"C:\\My files\\ped.txt", 256, "C:\\My"},
      {"\"C:\\My files\\ped.txt\"", 256, "C:\\My files\\ped.txt"},
      {"'a, b / c' next", 256, "a, b / c"},
      {"'it''s'", 256, "it's"},
      {"\"say \"\"hi\"\"\"", 256, "say \"hi\""},
      {"\"it's\"", 256, "it's"},
      {"yes", 1, "y"},
      {"Y", 1, "Y"},
      {"abcdef,ghi", 3, "abc"},
      {"  name/rest", 256, "name"},
      {"'unterminated text", 256, "unterminated text"},
      {"O'Brien x", 256, "O'Brien"},
      {"''", 256, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StringSource src(c.line);
    // Starting from 'old' shows that even an empty quoted text replaces the value.
    std::string s = "old";
    read_free(src, {Item::text(s, c.length)});
    EXPECT_EQ(s, c.want);
  }
}

TEST(FreeRead, MixedRecordAsInTheDataFile) {
  StringSource src(
      "Individual Mother Father Value Max\n"
      "101\t0\t0\t12.5\t2\n"
      "'tree 7',101,0,-1.5e-1,0\n");
  std::string header;
  // A text item takes only the first word; the rest of the header line is discarded.
  read_free(src, {Item::text(header, 256)});
  EXPECT_EQ(header, "Individual");
  std::string id, mother, father;
  float value = 0, maxc = 0;
  read_free(src,
            {Item::text(id, 256), Item::text(mother, 256), Item::text(father, 256), Item::f32(value), Item::f32(maxc)});
  EXPECT_EQ(id, "101");
  EXPECT_EQ(value, 12.5f);
  EXPECT_EQ(maxc, 2.0f);
  read_free(src,
            {Item::text(id, 256), Item::text(mother, 256), Item::text(father, 256), Item::f32(value), Item::f32(maxc)});
  EXPECT_EQ(id, "tree 7");
  EXPECT_EQ(mother, "101");
  // The text -1.5e-1 read as a single equals the literal -0.15f, because both are rounded once
  // from the decimal.
  EXPECT_EQ(value, -0.15f);
}

TEST(FreeRead, ConversionErrorNamesKindTextAndPlace) {
  testing_support::TempDir dir;
  std::string path = dir.write("cmd.txt", "a\nb\nc\nd\ne\nabc\n");
  FileSource src(path);
  ASSERT_TRUE(src.is_open());
  for (int i = 0; i < 5; ++i) read_whole_line(src, 10);
  int32_t n = 0;
  EXPECT_EQ(error_of([&] { read_free(src, {Item::i32(n)}); }),
            "cannot read a 32-bit integer from \"abc\" (file \"" + path + "\", line 6)");

  // 40000 is beyond 16 bits, 1.5 is no integer, and 1e39 exceeds the single's largest value by
  // more than the rounding allowance. The quoted number fails because numbers are parsed from the
  // text as written, quotes included.
  const struct {
    Item::Kind kind;
    const char* text;
    const char* message;
  } cases[] = {
      {Item::Kind::I16, "40000", "cannot read a 16-bit integer from \"40000\" (data, line 1)"},
      {Item::Kind::I32, "1.5", "cannot read a 32-bit integer from \"1.5\" (data, line 1)"},
      {Item::Kind::F32, "1e39", "cannot read a single-precision number from \"1e39\" (data, line 1)"},
      {Item::Kind::F64, "'12'", "cannot read a double-precision number from \"'12'\" (data, line 1)"},
      {Item::Kind::F64, "x1", "cannot read a double-precision number from \"x1\" (data, line 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    StringSource data(c.text, "data");
    int16_t i16 = 0;
    int32_t i32 = 0;
    float f32 = 0;
    double f64 = 0;
    Item item = c.kind == Item::Kind::I16   ? Item::i16(i16)
                : c.kind == Item::Kind::I32 ? Item::i32(i32)
                : c.kind == Item::Kind::F32 ? Item::f32(f32)
                                            : Item::f64(f64);
    EXPECT_EQ(error_of([&] { read_free(data, {item}); }), c.message);
  }
}

TEST(FreeRead, EndOfFileNamesWhatWasBeingRead) {
  testing_support::TempDir dir;
  // Three lines: h, then 1 2, then an empty line.
  std::string path = dir.write("ped.txt", "h\n1 2\n\n");
  FileSource src(path);
  std::string s;
  read_free(src, {Item::text(s, 10)});
  int32_t a = 0;
  float f = 0;
  EXPECT_EQ(error_of([&] {
              read_free(src, {Item::i32(a), Item::i32(a), Item::f32(f)});
            }),
            "end of file while reading a single-precision number (file \"" + path + "\", line 4)");

  // The line that is missing, so an empty input ends at line 1.
  StringSource empty("", "the terminal");
  EXPECT_EQ(error_of([&] { read_whole_line(empty, 10); }), "end of file while reading a line (the terminal, line 1)");
  FileSource empty_file(dir.write("empty.txt", ""));
  EXPECT_EQ(error_of([&] { read_free(empty_file, {Item::i32(a)}); }),
            "end of file while reading a 32-bit integer (file \"" + empty_file.path() + "\", line 1)");
}

TEST(WholeLineRead, TakesTheLineCutNotPadded) {
  // Whole lines keep trailing blanks, commas and slashes. An empty line reads as an empty text,
  // and a line longer than length is cut.
  StringSource src("C:\\My files\\ped.txt  \n\n  x, y / z\n");
  EXPECT_EQ(read_whole_line(src, 256), "C:\\My files\\ped.txt  ");
  EXPECT_EQ(read_whole_line(src, 256), "");
  EXPECT_EQ(read_whole_line(src, 4), "  x,");
  // All three lines are used, so the fourth read throws.
  EXPECT_THROW(read_whole_line(src, 4), TextError);
}

TEST(ParseNumbers, Integers) {
  // Covers the 32-bit edges on both sides and a 20-digit number whose running value passes the
  // bound. It also covers forms with a point, an exponent, a hex prefix or a stray letter, none of
  // which an integer accepts.
  const std::pair<const char*, bool> i32_cases[] = {
      {"0", true},           {"+17", true},          {"-17", true},
      {" 42 ", true},        {"2147483647", true},   {"-2147483648", true},
      {"2147483648", false}, {"-2147483649", false}, {"99999999999999999999", false},
      {"1.0", false},        {"1e3", false},         {"", false},
      {"-", false},          {"12a", false},         {"0x10", false},
  };
  for (const auto& [text, ok] : i32_cases) {
    SCOPED_TRACE(text);
    int32_t v = 0;
    EXPECT_EQ(parse_i32(text, v), ok);
  }
  int16_t s = 0;
  EXPECT_TRUE(parse_i16("-32768", s));
  EXPECT_EQ(s, -32768);
  EXPECT_TRUE(parse_i16("32767", s));
  EXPECT_FALSE(parse_i16("32768", s));
  EXPECT_EQ(s, 32767);  // unchanged on failure
  int32_t i = 0;
  EXPECT_TRUE(parse_i32("-2147483648", i));
  EXPECT_EQ(i, std::numeric_limits<int32_t>::min());
}

TEST(ParseNumbers, RealForms) {
  // '1e-400' is below the smallest double and reads as zero. A sign straight after the mantissa
  // starts an exponent without a letter, so '1.5+3' is 1500 and '2.5-2' is 0.025.
  const std::pair<const char*, double> ok[] = {
      {"1", 1.0},      {"1.", 1.0},        {".5", 0.5},     {"-.5", -0.5},    {"+2.5", 2.5},
      {"1.5e3", 1500}, {"1.5E-3", 0.0015}, {"1.5d3", 1500}, {"1.5D3", 1500},  {"  3.25  ", 3.25},
      {"2e+2", 200},   {"1e-400", 0.0},    {"1.5+3", 1500}, {"2.5-2", 0.025}, {"-1.25+01", -12.5},
  };
  for (const auto& [text, want] : ok) {
    SCOPED_TRACE(text);
    double d = -99;
    ASSERT_TRUE(parse_f64(text, d));
    EXPECT_EQ(d, want);
    float f = -99;
    ASSERT_TRUE(parse_f32(text, f));
    EXPECT_EQ(f, static_cast<float>(want));
  }
  // '1.5+' has no exponent digits, '1.5-+3' has two signs and '1.5+3.0' has a point in its
  // exponent; each leaves d unchanged.
  for (const char* bad :
       {"", ".", "e5", "1e", "1.5e+", "1..2", "1.5f", "1,5", "--1", "1 2", "0x1p3", "1.5+", "1.5-+3", "1.5+3.0"}) {
    SCOPED_TRACE(bad);
    double d = 7;
    float f = 7;
    EXPECT_FALSE(parse_f64(bad, d));
    EXPECT_FALSE(parse_f32(bad, f));
    EXPECT_EQ(d, 7);
  }
  double d = 0;
  EXPECT_TRUE(parse_f64("NaN", d));
  EXPECT_TRUE(std::isnan(d));
  EXPECT_TRUE(parse_f64("-Infinity", d));
  EXPECT_EQ(d, -std::numeric_limits<double>::infinity());
  // A value too large for the type is an error unless it lies within the largest-value rounding
  // allowance.
  EXPECT_FALSE(parse_f64("1e400", d));
  float f = 0;
  // 1e-50 lies below the smallest subnormal single and reads as zero; 1e-40 lies above it.
  EXPECT_TRUE(parse_f32("1e-50", f));
  EXPECT_EQ(f, 0.0f);
  EXPECT_TRUE(parse_f32("1e-40", f));  // a subnormal single
  EXPECT_GT(f, 0.0f);
}

// Whatever a number layout writes must read back (a stored command file holds
// C in the exponent form, a problem file singles and doubles in the free
// layout): each form of each value, read as a double and as a single, gives
// the value to the form's precision.
TEST(ParseNumbers, EveryWrittenNumberFormReadsBack) {
  // Zero, ordinary values, and the extremes of both types: the largest, smallest normal and
  // smallest subnormal double and single, with signs mixed in.
  const double values[] = {0.0,
                           1.0,
                           -12.5,
                           0.05,
                           1.0 / 60,
                           1e6,
                           1e7,
                           123456.789,
                           -0.0625,
                           1e100,
                           1e-100,
                           -1e-300,
                           1e300,
                           1.7976931348623157e308,
                           2.2250738585072014e-308,
                           4.9e-324,
                           3.4028235e38,
                           -1.17549435e-38,
                           1.4e-45,
                           1e-5};
  struct Form {
    const char* name;
    std::string (*write)(double);
    double relative;  // the form's rounding
    bool single;      // the form writes the value as a single
  };
  // Each layout comes with the relative rounding its text carries; the single forms write the
  // value cast to float.
  const Form forms[] = {
      {"exponent form of 13", [](double v) { return exp_13(v); }, 5e-5, false},
      {"default real form", [](double v) { return real_default(static_cast<float>(v)); }, 5e-7, true},
      {"minimal real form", [](double v) { return real_min(static_cast<float>(v)); }, 5e-7, true},
      {"free layout, single", [](double v) { return free_field(static_cast<float>(v)); }, 5e-7, true},
      {"free layout, double", [](double v) { return free_field(v); }, 5e-15, false},
      {"number text, double", [](double v) { return number_text(v); }, 5e-15, false},
  };
  for (const Form& form : forms) {
    for (const double v : values) {
      // Values beyond the single's range cannot be written by the single forms.
      if (form.single && std::fabs(v) > std::numeric_limits<float>::max()) continue;
      // The single forms are judged against the value as a single, since that is what they write.
      const double want = form.single ? static_cast<double>(static_cast<float>(v)) : v;
      const std::string text = form.write(v);
      SCOPED_TRACE(std::string(form.name) + ": \"" + text + "\"");
      double d = 7;
      ASSERT_TRUE(parse_f64(text, d));
      // The denorm_min term lets zero and subnormal values pass where a purely relative bound
      // would be zero. For 123456.789 in the exponent form of 13, the bound is about 6.2.
      EXPECT_LE(std::fabs(d - want), form.relative * std::fabs(want) + std::numeric_limits<double>::denorm_min());
      if (std::fabs(want) <= std::numeric_limits<float>::max()) {
        float f = 7;
        ASSERT_TRUE(parse_f32(text, f));
        const double single = static_cast<float>(want);
        // Read as a single, the error can add the single's own rounding to the form's, so this
        // bound is widened and then doubled.
        EXPECT_LE(std::fabs(f - single),
                  2 * (form.relative + 6e-8) * std::fabs(single) + std::numeric_limits<float>::denorm_min());
      }
    }
    // Not-a-number and both infinities must read back through every form.
    for (const double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
      const std::string text = form.write(v);
      SCOPED_TRACE(std::string(form.name) + ": \"" + text + "\"");
      double d = 7;
      ASSERT_TRUE(parse_f64(text, d));
      if (std::isnan(v)) {
        EXPECT_TRUE(std::isnan(d));
      } else {
        EXPECT_EQ(d, v);
      }
    }
  }
  // Pairs of value and width: the 16- and 32-bit edges and small values, written by int_w at that
  // width and by int_min.
  const std::pair<int64_t, int> integers[] = {{0, 7}, {-32768, 7}, {2147483647, 12}, {-2147483648LL, 12}, {25, 12}};
  for (const auto& [v, w] : integers) {
    for (const std::string& text : {int_w(v, w), int_min(v)}) {
      SCOPED_TRACE(text);
      int32_t i = 7;
      ASSERT_TRUE(parse_i32(text, i));
      EXPECT_EQ(i, v);
    }
  }
}

// A single is rounded once, from the decimal text: going through double first
// would round this value (halfway between two singles plus a hair) the wrong way.
TEST(ParseNumbers, SingleIsRoundedOnceFromTheText) {
  // 1 + 2^-24 + 2^-54: just above the midpoint of 1 and the next single, but
  // as a double it rounds to the midpoint itself, which then ties to even (1).
  const char* text = "1.00000005960464482802251987284747";
  float f = 0;
  ASSERT_TRUE(parse_f32(text, f));
  EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
  // This two-step path lands on 1, unlike parse_f32, so the value can tell the two roundings
  // apart.
  EXPECT_EQ(static_cast<float>(std::strtod(text, nullptr)), 1.0f);
}

}  // namespace
}  // namespace textio
