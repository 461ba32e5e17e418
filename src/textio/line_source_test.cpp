/*
 * Tests the line sources through their public calls: a file with CRLF line ends and an unended
 * last line, read again after rewind; a missing file; byte-order marks in several places; one
 * backspace; and the blank-padded text helpers.
 */
#include "textio/line_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "textio/text.h"

namespace textio {
namespace {

// Collects every line left from the current position until next_line reports the end.
std::vector<std::string> all_lines(LineSource& src) {
  std::vector<std::string> out;
  std::string line;
  while (src.next_line(line)) out.push_back(line);
  return out;
}

TEST(LineSource, FileLinesDropLineEndsAndKeepAnUnendedLastLine) {
  testing_support::TempDir dir;
  std::string path = dir.write("ped.txt", "head\r\n\r\n a b \nlast");
  FileSource src(path);
  ASSERT_TRUE(src.is_open());
  EXPECT_EQ(all_lines(src), (std::vector<std::string>{"head", "", " a b ", "last"}));
  EXPECT_EQ(src.where(), "file \"" + path + "\", line 4");
  src.rewind();
  std::string line;
  ASSERT_TRUE(src.next_line(line));
  EXPECT_EQ(line, "head");
  EXPECT_EQ(src.line_number(), 1);

  FileSource missing(dir.file("none.txt"));
  EXPECT_FALSE(missing.is_open());
  EXPECT_FALSE(missing.next_line(line));
}

// Windows editors may begin a UTF-8 file with a byte-order mark; it is no
// part of the first line, also after a rewind. Only a mark at the start is.
TEST(LineSource, ByteOrderMarkAtTheStartIsDropped) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string mark = "\xEF\xBB\xBF";
  // A lone mark leaves one empty line, and a mark past the start stays in its line. Of two marks
  // at the start, only the first is removed.
  const Case cases[] = {
      {"before a header", mark + "Ind Mum Dad\r\nA 0 0\r\n", {"Ind Mum Dad", "A 0 0"}},
      {"alone on its line", mark + "\nped.txt\n", {"", "ped.txt"}},
      {"the whole file", mark, {""}},
      {"not at the start", "ped.txt\n" + mark + "0\n", {"ped.txt", mark + "0"}},
      {"a doubled mark keeps the second", mark + mark + "x\n", {mark + "x"}},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileSource src(dir.write("marked.txt", c.text));
    EXPECT_EQ(all_lines(src), c.lines);
    src.rewind();
    EXPECT_EQ(all_lines(src), c.lines);
  }
}

TEST(LineSource, BackspaceHandsOutTheLastLineAgain) {
  StringSource src("one\ntwo\nthree\n", "cmd");
  std::string line;
  src.next_line(line);
  src.next_line(line);
  src.backspace();
  EXPECT_EQ(src.line_number(), 1);
  ASSERT_TRUE(src.next_line(line));
  EXPECT_EQ(line, "two");
  EXPECT_EQ(src.where(), "cmd, line 2");
  ASSERT_TRUE(src.next_line(line));
  EXPECT_EQ(line, "three");
  // The text's final "\n" yields no fourth, empty line.
  EXPECT_FALSE(src.next_line(line));
}

TEST(Text, TrailingBlanksNeverMatterLeadingOnesDo) {
  EXPECT_TRUE(same_text("abc", "abc   "));
  EXPECT_FALSE(same_text(" abc", "abc"));
  EXPECT_FALSE(same_text("ABC", "abc"));
  EXPECT_EQ(rtrim("  a b  "), "  a b");
  // pad also cuts a longer text.
  EXPECT_EQ(pad("ab", 4), "ab  ");
  EXPECT_EQ(pad("abcdef", 4), "abcd");
  EXPECT_EQ(cut("ab", 4), "ab");
}

}  // namespace
}  // namespace textio
