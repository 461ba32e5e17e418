/*
 * Drives the process's one Console through captured or string streams. The tests check that a
 * prompt's line is continued, that reads are echoed when the input is not a terminal, the
 * behaviour at end of input, and the title escape sequences.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/captured_console.h"
#include "textio/free_read.h"
#include "textio/text_error.h"

namespace platform {
namespace {

using testing_support::CapturedConsole;

TEST(Console, PromptKeepsTheLineOpenAndTheNextWriteContinuesIt) {
  CapturedConsole cc;
  Console& con = cc.console();
  con.prompt("*** Making external call ... ");
  EXPECT_TRUE(con.line_open());
  con.line("done");
  EXPECT_FALSE(con.line_open());
  EXPECT_EQ(cc.screen(), "*** Making external call ... done\n");
}

TEST(Console, ReadEchoesTheTypedLineWhenInputIsNoTerminal) {
  CapturedConsole cc("answer\n");
  Console& con = cc.console();
  con.prompt("Question: ");
  EXPECT_EQ(con.read_line(256), "answer");
  con.line("next");
  EXPECT_EQ(cc.screen(), "Question: answer\nnext\n");
}

// With empty input wait_enter returns quietly, read_line throws TextError, and wait_and_stop still
// throws ProgramStop after its wait returns.
TEST(Console, WaitReturnsAtEndOfInputButAReadFails) {
  CapturedConsole cc("");
  Console& con = cc.console();
  con.prompt("Click ENTER to terminate...");
  con.wait_enter();
  EXPECT_THROW(con.read_line(256), textio::TextError);
  EXPECT_THROW(con.wait_and_stop(), ProgramStop);
}

TEST(Console, NoEscapeSequencesWhenOutputIsNoTerminal) {
  CapturedConsole cc;
  Console& con = cc.console();
  con.open("TAVRO 2.0 (2018-05-25)");
  con.clear();
  con.show_cursor();
  EXPECT_EQ(cc.screen(), "");
}

// Attached with terminal true, so escapes are written. Close ends the prompt's open line before
// restoring the title, and the second close writes nothing. attach_standard puts the shared
// console back for later tests.
TEST(Console, TheTerminalsTitleIsSavedBeforeTheWindowsIsSetAndPutBackOnClosing) {
  std::istringstream in;
  std::ostringstream out;
  Console& con = Console::get();
  con.attach(in, out, true);
  con.open("TAVRO 2.0 (2018-05-25)");
  con.prompt("Click ENTER to terminate...");
  con.close();
  con.close();
  con.attach_standard();
  EXPECT_EQ(out.str(),
            "\033[22;0t\033]0;TAVRO 2.0 (2018-05-25)\a"
            "Click ENTER to terminate...\n\033[23;0t");
}

}  // namespace
}  // namespace platform
