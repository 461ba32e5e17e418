/*
 * Turns raw reads into numbered lines. next_line asks a subclass's read_raw for the next line,
 * drops one trailing "\r", keeps a copy and counts it; after backspace it hands out that copy
 * instead of reading. FileSource reads a binary ifstream and strips a UTF-8 byte-order mark from
 * the first line after opening or rewind. StringSource splits its text once and serves the lines
 * by index.
 */
#include "textio/line_source.h"

#include <string_view>

namespace textio {

bool LineSource::next_line(std::string& line) {
  if (replay_) {
    replay_ = false;
    line = last_;
    ++line_number_;
    return true;
  }
  if (!read_raw(line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  last_ = line;
  have_last_ = true;
  ++line_number_;
  return true;
}

void LineSource::backspace() {
  // At most one step back: a second call before next_line, or a call before any line was read,
  // changes nothing.
  if (have_last_ && !replay_ && line_number_ > 0) {
    replay_ = true;
    --line_number_;
  }
}

FileSource::FileSource(std::string path) : path_(std::move(path)), in_(path_, std::ios::binary) {}

void FileSource::rewind() {
  // Reaching the end sets the stream's fail state, which would make the seek back fail.
  in_.clear();
  in_.seekg(0);
  at_start_ = true;
  reset_position();
}

std::string FileSource::where() const { return "file \"" + path_ + "\", line " + std::to_string(line_number()); }

std::string FileSource::where_end() const {
  return "file \"" + path_ + "\", line " + std::to_string(line_number() + 1);
}

bool FileSource::read_raw(std::string& line) {
  if (!in_.is_open()) return false;
  if (!std::getline(in_, line)) return false;
  if (at_start_) {
    at_start_ = false;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
  }
  return true;
}

StringSource::StringSource(std::string text, std::string label) : label_(std::move(label)) {
  size_t start = 0;
  // A final "\n" adds no empty line, and an empty text gives no lines at all.
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines_.push_back(text.substr(start));
      break;
    }
    lines_.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
}

void StringSource::rewind() {
  next_ = 0;
  reset_position();
}

std::string StringSource::where() const { return label_ + ", line " + std::to_string(line_number()); }

std::string StringSource::where_end() const { return label_ + ", line " + std::to_string(line_number() + 1); }

bool StringSource::read_raw(std::string& line) {
  if (next_ >= lines_.size()) return false;
  line = lines_[next_++];
  return true;
}

}  // namespace textio
