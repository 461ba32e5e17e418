#include "platform/console.h"

#include <unistd.h>

#include <iostream>

#include "textio/free_read.h"
#include "textio/text_error.h"

namespace platform {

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

Console::~Console() = default;

Console& Console::get() {
  static Console console;
  return console;
}

void Console::attach(std::istream& in, std::ostream& out, bool terminal) {
  in_ = &in;
  out_ = &out;
  terminal_ = terminal;
  echo_ = !terminal;
  line_open_ = false;
}

void Console::attach_standard() {
  in_ = &std::cin;
  out_ = &std::cout;
  terminal_ = isatty(STDOUT_FILENO) != 0;
  echo_ = isatty(STDIN_FILENO) == 0;
  line_open_ = false;
}

void Console::open(std::string_view title) {
  if (terminal_) *out_ << "\033]0;" << title << '\a';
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
  *out_ << text << '\n';
  out_->flush();
  line_open_ = false;
}

void Console::prompt(std::string_view text) {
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
  flush();
}

std::string Console::read_line(size_t length) { return textio::read_whole_line(*input_, length); }

textio::LineSource& Console::input() { return *input_; }

void Console::wait_enter() {
  std::string ignored;
  input_->next_line(ignored);
}

void Console::wait_and_stop() {
  wait_enter();
  throw ProgramStop{1};
}

}  // namespace platform
