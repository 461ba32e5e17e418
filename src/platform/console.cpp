#include "platform/console.h"

#include <iostream>

#include "textio/free_read.h"
#include "textio/text.h"
#include "textio/text_error.h"

namespace platform {

// The typed lines as a line source for free-format reads.
class Console::Input : public textio::LineSource {
 public:
  explicit Input(Console& c) : c_(c) {}
  std::string where() const override { return "the terminal"; }

 protected:
  bool read_raw(std::string& line) override {
    c_.flush();
    if (!std::getline(*c_.in_, line)) return false;
    if (!c_.terminal_) *c_.out_ << line << '\n';
    c_.line_open_ = false;
    return true;
  }

 private:
  Console& c_;
};

Console::Console() : in_(&std::cin), out_(&std::cout), menu_(MenuBar::standard()) {
  input_ = new Input(*this);
}

Console& Console::get() {
  static Console console;
  return console;
}

void Console::attach(std::istream& in, std::ostream& out, bool terminal) {
  in_ = &in;
  out_ = &out;
  terminal_ = terminal;
  line_open_ = false;
}

void Console::attach_standard() { attach(std::cin, std::cout, false); }

void Console::open(std::string_view) {}
void Console::clear() {}
void Console::show_cursor() {}

void Console::line(std::string_view text) {
  *out_ << text << '\n';
  line_open_ = false;
}

void Console::prompt(std::string_view text) {
  *out_ << text;
  line_open_ = true;
}

void Console::free(const textio::FreeLayout& layout) {
  for (const auto& l : layout.lines()) line(l);
}

void Console::flush() { out_->flush(); }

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
