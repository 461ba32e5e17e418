/*
 * Formats byte counts for messages and throws OutOfMemory naming the allocation that failed.
 */
#include "cone/out_of_memory.h"

#include <cstdio>

namespace cone {

std::string byte_size(double bytes) {
  static const char* const units[] = {"bytes", "kB", "MB", "GB", "TB"};
  int u = 0;
  // Scales by 1000 up to TB: 1.6e6 bytes prints as "1.6 MB", under 1000 with no decimals.
  while (bytes >= 1000.0 && u < 4) {
    bytes /= 1000.0;
    ++u;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, u == 0 ? "%.0f %s" : "%.1f %s", bytes, units[u]);
  return buf;
}

void out_of_memory(const std::string& what, double bytes) {
  throw OutOfMemory("could not allocate " + what + " (" + byte_size(bytes) + ")");
}

}  // namespace cone
