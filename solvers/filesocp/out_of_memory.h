// A failed allocation, told as what could not be held and about how large it
// was: filesocp.exe reports it as its failure (status -7) instead of ending
// by an uncaught exception.
#pragma once
#include <cstdio>
#include <stdexcept>
#include <string>

namespace filesocp {

class OutOfMemory : public std::runtime_error {
 public:
  OutOfMemory(const std::string& what, double bytes) : std::runtime_error(text(what, bytes)) {}

 private:
  static std::string text(const std::string& what, double bytes) {
    char size[64];
    std::snprintf(size, sizeof size, "%.1f MB", bytes / 1e6);
    return "not enough memory for " + what + " (about " + size + ")";
  }
};

}  // namespace filesocp
