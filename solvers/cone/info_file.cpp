/*
 * Writes and reads a text record of a solve's status, log, time, primal objective and iteration
 * count.
 */
#include "cone/info_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cone/problem_io.h"

namespace cone {

std::string format_info(const InfoRecord& info) {
  char buf[96];
  // "exitflag = " is 11 characters and %7d fills the next 7, which is exactly the field
  // read_info_status reads back.
  std::snprintf(buf, sizeof buf, "exitflag = %7d\n", info.status);
  std::string out = buf;
  // Guard the keys: a log line starting with one would be taken for it.
  std::istringstream log(info.log);
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream first(line);
    std::string word;
    first >> word;
    size_t cut = word.find_first_of(",/");
    if (cut != std::string::npos) word.resize(cut);
    // Example: a log line starting "primal," or "iteration/" is indented, so that only the lines
    // written below start with these keys.
    if (word == "ttotal" || word == "primal" || word == "iteration") out += "  ";
    out += line;
    out += '\n';
  }
  std::snprintf(buf, sizeof buf, "ttotal = %.6f\n", info.seconds);
  out += buf;
  out += "primal objective = ";
  append_number(out, info.primal_objective);
  out += '\n';
  std::snprintf(buf, sizeof buf, "iteration = %d\n", info.iterations);
  out += buf;
  return out;
}

void write_info(const std::string& path, const InfoRecord& info) { write_whole_file(path, format_info(info)); }

bool read_info_status(const std::string& path, int& status) {
  std::ifstream in(path);
  std::string first;
  // Fails on a missing or empty file, or a first line too short to hold a digit. Example:
  // "exitflag =      -3" yields -3.
  if (!in || !std::getline(in, first) || first.size() < 12) return false;
  std::istringstream field(first.substr(11, 7));
  return static_cast<bool>(field >> status);
}

}  // namespace cone
