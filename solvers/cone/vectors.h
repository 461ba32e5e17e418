// Small helpers the engine's units share: dense vector arithmetic and the
// formatted lines of the solver log.
#pragma once
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace cone {

inline double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

inline double norm2(const std::vector<double>& a) { return std::sqrt(dot(a, a)); }

inline bool finite(const std::vector<double>& a) {
  for (double v : a)
    if (!std::isfinite(v)) return false;
  return true;
}

// Appends one printf-formatted line (at most 299 characters) to the log.
template <class... Args>
void append_line(std::string& log, const char* fmt, Args... args) {
  char buf[300];
  std::snprintf(buf, sizeof buf, fmt, args...);
  log += buf;
  log += '\n';
}

}  // namespace cone
