/*
 * Creates a uniquely named folder under the system temporary directory and removes it with its
 * contents on destruction. ChangeDir switches the working directory in the same scoped way and
 * switches it back.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tavro-test-XXXXXX").string();
  // mkdtemp overwrites the trailing XXXXXX in place, so it needs the string's writable buffer.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::string TempDir::write(const std::string& name, const std::string& text) const {
  std::ofstream out(file(name), std::ios::binary);
  out << text;
  // The stream is closed when the function returns, so the file is complete before the caller uses
  // the returned path.
  return file(name);
}

std::string TempDir::read(const std::string& name) const { return read_file(file(name)); }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // For a file that cannot be opened, nothing is copied and the result is "".
  s << in.rdbuf();
  return s.str();
}

// The old directory is recorded in the initializer, before the switch.
ChangeDir::ChangeDir(const std::string& dir) : old_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir);
}

ChangeDir::~ChangeDir() {
  std::error_code ec;
  // Restoring without throwing, because this runs in a destructor.
  std::filesystem::current_path(old_, ec);
}

}  // namespace testing_support
