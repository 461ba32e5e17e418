/*
 * Checks the two fixed outputs of start-up: the menu bar as the trimming leaves it, and the
 * banner's six lines written to a captured console.
 */
#include "startup/startup.h"

#include <gtest/gtest.h>

#include "support/captured_console.h"

namespace startup {
namespace {

TEST(Startup, MenuBarIsTrimmedToFileViewStateAndAbout) {
  platform::MenuBar bar = platform::MenuBar::standard();
  trim_menu_bar(bar);
  const auto& m = bar.menus();
  // Trace: two removals of File's item 1 drop Print and Save; menu 2 (Edit) goes, making Window
  // menu 4, which goes next; Help becomes 4 and loses its three items; the command inserted at 4
  // pushes the empty Help to 5, which the last call removes.
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].title, "&File");
  ASSERT_EQ(m[0].items.size(), 1u);
  EXPECT_EQ(m[0].items[0].text, "E&xit\tCtrl+C");
  EXPECT_EQ(m[1].title, "&View");
  ASSERT_EQ(m[1].items.size(), 2u);
  EXPECT_EQ(m[1].items[0].text, "&Size To Fit");
  EXPECT_EQ(m[1].items[1].text, "&Full Screen\tAlt+Enter");
  EXPECT_EQ(m[2].title, "&State");
  ASSERT_EQ(m[2].items.size(), 1u);
  EXPECT_EQ(m[2].items[0].text, "&Pause\tCtrl+S");
  EXPECT_EQ(m[3].title, "About TAVRO ...");
  EXPECT_TRUE(m[3].is_command);
  EXPECT_TRUE(m[3].items.empty());
}

TEST(Startup, BannerIsSixRecords) {
  testing_support::CapturedConsole cc;
  // Three text lines and three empty ones, each ending in a newline.
  write_banner(cc.console());
  EXPECT_EQ(cc.screen(), std::string(33, ' ') + "TAVRO 2.0\n\n" + std::string(17, ' ') +
                             "Optimal Selection by Mathematical Programming\n" + std::string(27, ' ') +
                             "Build date 2018-05-25\n\n\n");
}

}  // namespace
}  // namespace startup
