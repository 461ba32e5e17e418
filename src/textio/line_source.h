// Sources of text lines for the reads of the text layer: a file, a text in
// memory, or (in the platform layer) the terminal. A source hands out lines
// without their line end (a trailing "\r" is dropped too), can step back one
// line, and names the place of its last line for error messages.
#pragma once
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace textio {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line; false at the end of the input. After backspace() the
  // line handed out last is handed out again.
  bool next_line(std::string& line);
  // Steps back one line (the last line handed out is read again).
  void backspace();
  // Where the last line came from, e.g. `file "ped.txt", line 12` or `the terminal`.
  virtual std::string where() const = 0;
  // Where the input ended, for an end-of-file message: the line that was
  // sought and is missing (`file "cmd.txt", line 1` for an empty file).
  virtual std::string where_end() const { return where(); }
  // 1-based number of the last line handed out (0 before the first).
  long line_number() const { return line_number_; }

 protected:
  // Reads the next raw line from the underlying input.
  virtual bool read_raw(std::string& line) = 0;
  void reset_position() {
    line_number_ = 0;
    have_last_ = false;
    replay_ = false;
  }

 private:
  long line_number_ = 0;
  std::string last_;
  bool have_last_ = false;
  bool replay_ = false;
};

// A text file opened for reading. A last line without a line end is a line.
// A UTF-8 byte-order mark at the start of the file (as Windows editors write
// it) is dropped: it is no part of the first value.
class FileSource : public LineSource {
 public:
  explicit FileSource(std::string path);
  bool is_open() const { return in_.is_open(); }
  const std::string& path() const { return path_; }
  // Back to the first line.
  void rewind();
  std::string where() const override;
  std::string where_end() const override;

 protected:
  bool read_raw(std::string& line) override;

 private:
  std::string path_;
  std::ifstream in_;
  bool at_start_ = true;
};

// A text held in memory, split at "\n".
class StringSource : public LineSource {
 public:
  explicit StringSource(std::string text, std::string label = "internal text");
  void rewind();
  std::string where() const override;
  std::string where_end() const override;

 protected:
  bool read_raw(std::string& line) override;

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
  std::string label_;
};

}  // namespace textio
