#include "platform/console.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "textio/free_read.h"
#include "textio/text_error.h"

namespace platform {

namespace {

// The terminal's title stack: save the title before the window's is set, and
// put it back at the end.
constexpr char kSaveTitle[] = "\033[22;0t";
constexpr char kRestoreTitle[] = "\033[23;0t";

// Set while the saved title waits on standard output, for the signal handler.
volatile std::sig_atomic_t title_on_stdout = 0;

// A signal that ends the program puts the terminal's title back first, then
// ends it as the signal would have.
void restore_title_and_end(int sig) {
  if (title_on_stdout != 0) {
    title_on_stdout = 0;
    ssize_t written = write(STDOUT_FILENO, kRestoreTitle, sizeof kRestoreTitle - 1);
    (void)written;
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void restore_title_on_signals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) {
    struct sigaction action {};
    // A signal the program was started to ignore stays ignored.
    if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = restore_title_and_end;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
}

}  // namespace

// The typed lines as a line source for free-format reads. A read ends any
// open line: the terminal echoes the typed line and its Enter; when input is
// not a terminal the console writes the echo itself.
class Console::Input : public textio::LineSource {
 public:
  explicit Input(Console& c) : c_(c) {}
  std::string where() const override { return "the terminal"; }

 protected:
  bool read_raw(std::string& line) override {
    c_.flush();
    if (!std::getline(*c_.in_, line)) return false;
    if (c_.echo_) {
      *c_.out_ << line << '\n';
    }
    c_.line_open_ = false;
    return true;
  }

 private:
  Console& c_;
};

Console::Console() : in_(&std::cin), out_(&std::cout), menu_(MenuBar::standard()) {
  input_ = std::make_unique<Input>(*this);
  attach_standard();
}

// A program that ends by std::exit still puts the terminal's title back.
Console::~Console() { restore_title(); }

Console& Console::get() {
  static Console console;
  return console;
}

void Console::attach(std::istream& in, std::ostream& out, bool terminal) {
  in_ = &in;
  out_ = &out;
  terminal_ = terminal;
  echo_ = !terminal;
  typed_ahead_fd_ = -1;
  line_open_ = false;
}

void Console::attach_standard() {
  in_ = &std::cin;
  out_ = &std::cout;
  terminal_ = isatty(STDOUT_FILENO) != 0;
  echo_ = isatty(STDIN_FILENO) == 0;
  typed_ahead_fd_ = echo_ ? -1 : STDIN_FILENO;
  line_open_ = false;
}

void Console::open(std::string_view title) {
  if (!terminal_) return;
  if (title_saved_on_ == nullptr) {
    *out_ << kSaveTitle;
    title_saved_on_ = out_;
    if (out_ == &std::cout) {
      title_on_stdout = 1;
      restore_title_on_signals();
    }
  }
  *out_ << "\033]0;" << title << '\a';
  out_->flush();
}

void Console::restore_title() {
  if (title_saved_on_ == nullptr) return;
  if (title_saved_on_ == &std::cout) title_on_stdout = 0;
  *title_saved_on_ << kRestoreTitle;
  title_saved_on_->flush();
  title_saved_on_ = nullptr;
}

void Console::discard_typed_ahead() {
  if (typed_ahead_fd_ >= 0) tcflush(typed_ahead_fd_, TCIFLUSH);
}

void Console::clear() {
  if (terminal_) *out_ << "\033[2J\033[H";
  line_open_ = false;
}

void Console::show_cursor() {
  if (terminal_) *out_ << "\033[?25h";
}

void Console::line(std::string_view text) {
  // Each line shows at once, as in a window: progress messages come before
  // long steps (the relationship matrix, a solver run).
  if (dialogue_) discard_typed_ahead();
  *out_ << text << '\n';
  out_->flush();
  line_open_ = false;
}

void Console::prompt(std::string_view text) {
  if (dialogue_) discard_typed_ahead();
  *out_ << text;
  out_->flush();
  line_open_ = true;
}

void Console::free(const textio::FreeLayout& layout) {
  for (const auto& l : layout.lines()) line(l);
}

void Console::flush() { out_->flush(); }

void Console::close() {
  if (line_open_) line();
  restore_title();
  flush();
}

std::string Console::read_line(size_t length) { return textio::read_whole_line(*input_, length); }

textio::LineSource& Console::input() { return *input_; }

void Console::wait_enter() {
  discard_typed_ahead();
  std::string ignored;
  input_->next_line(ignored);
}

void Console::wait_and_stop() {
  wait_enter();
  throw ProgramStop{1};
}

}  // namespace platform
