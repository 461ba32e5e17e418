// A temporary folder for one test, removed with everything in it at the end.
#pragma once
#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;
  // Writes `text` to path()/name and returns the full path.
  std::string write(const std::string& name, const std::string& text) const;
  // The contents of path()/name ("" when missing).
  std::string read(const std::string& name) const;

 private:
  std::string path_;
};

// The contents of a file ("" when missing).
std::string read_file(const std::string& path);

// Runs the test body with the current directory switched to `dir`, restoring it after.
class ChangeDir {
 public:
  explicit ChangeDir(const std::string& dir);
  ~ChangeDir();

 private:
  std::string old_;
};

}  // namespace testing_support
