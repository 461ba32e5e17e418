// The text window, on the terminal. Every write and read of the program goes
// through the one Console of the process.
//
// Writes: line() writes a record and ends its line; prompt() leaves the cursor
// after its text, and the next write or read continues that line; free()
// writes a free-layout record (a text that begins it follows an open line
// after its one blank). Reads block until a line is entered; a read ends any
// open line (the terminal echoes the typed line; when input is not a terminal
// the console echoes it itself, so the screen reads as a typed session).
// At the end of input, wait_enter() returns at once, while a read that needs
// a value throws textio::TextError naming the terminal.
// Escape sequences (title, clear, cursor) are written only when the output is
// a terminal, so piped output stays clean. The terminal's own title is saved
// when the window's is set and put back by close(), and by the ending of the
// program on a signal (interrupt, hang-up, termination, abort).
// When the input is a terminal, keys typed while no read is pending are
// refused. In the dialogue every write discards what was typed ahead, so the
// answer to a question is only what is typed after it appears. Otherwise the
// terminal's keys may be meant for the shell once the program has ended, and
// only a wait for Enter discards them.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "platform/menu_bar.h"
#include "textio/free_layout.h"
#include "textio/line_source.h"

namespace platform {

// Thrown by a wait-and-stop ending: the program stops at once; main turns it
// into the exit status.
struct ProgramStop {
  int status;
};

class Console {
 public:
  // The one text window of the process (standard input and output).
  static Console& get();

  // Redirects the window to other streams (tests); `terminal` says whether
  // the output is a terminal (escape sequences) and the input echoes itself.
  void attach(std::istream& in, std::ostream& out, bool terminal);
  // Back to standard input and output.
  void attach_standard();

  // Sets the window's title (the terminal's is saved first).
  void open(std::string_view title);
  void clear();
  void show_cursor();
  // The program asks its questions in the window: from now on every write
  // discards the keys typed ahead (when the input is a terminal).
  void start_dialogue() { dialogue_ = true; }
  MenuBar& menu() { return menu_; }

  void line(std::string_view text = {});
  void prompt(std::string_view text);
  void free(const textio::FreeLayout& layout);
  bool line_open() const { return line_open_; }
  void flush();
  // Ends an open line, puts the terminal's title back and flushes: the
  // window's file connection is closed.
  void close();

  // Whole-line read of the typed line, cut at `length` characters.
  std::string read_line(size_t length);
  // The typed lines, for free-format reads (textio::read_free(console.input(), ...)).
  textio::LineSource& input();
  // Reads one line and ignores it (keys typed ahead do not count); returns
  // at once at the end of input.
  void wait_enter();
  // Reads one line (no prompt), then stops the program (throws ProgramStop{1}).
  [[noreturn]] void wait_and_stop();

 private:
  Console();
  ~Console();
  class Input;
  std::istream* in_;
  std::ostream* out_;
  void discard_typed_ahead();
  void restore_title();

  bool terminal_ = false;                   // output is a terminal: escape sequences allowed
  bool echo_ = true;                        // input is not a terminal: echo what is read
  int typed_ahead_fd_ = -1;                 // the terminal that input comes from, or -1
  bool dialogue_ = false;                   // writes discard typed-ahead keys
  std::ostream* title_saved_on_ = nullptr;  // where the terminal's title was saved
  bool line_open_ = false;
  MenuBar menu_;
  std::unique_ptr<Input> input_;
  friend class Input;
};

}  // namespace platform
