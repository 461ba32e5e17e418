// The solver chain's info file: the status record first ("exitflag = " and
// the status code right-aligned in 7 characters, so characters 12..18 hold
// it), then a readable log, then the three key records read back by the
// selection program, each on its own line and in this order:
//   ttotal = <seconds>
//   primal objective = <minimised objective>
//   iteration = <count>
// No log line may begin with one of those keys.
#pragma once
#include <string>

namespace cone {

struct InfoRecord {
  int status = -7;
  std::string log;  // any number of lines
  double seconds = 0.0;
  double primal_objective = 0.0;
  int iterations = 0;
};

std::string format_info(const InfoRecord& info);
// Writes the file; throws std::runtime_error when it cannot.
void write_info(const std::string& path, const InfoRecord& info);
// The status code of an info file's first record; false when the file is
// missing or its record holds no status.
bool read_info_status(const std::string& path, int& status);

}  // namespace cone
