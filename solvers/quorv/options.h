// The command line of Quorv.exe: the problem file, then optional switches
// -t seconds (CPU time), -n nodes, -g gap percent, each followed by its value.
//
// Contract: parse_options() fills Options or throws OptionsError with a
// message for the user that names the switch or value at fault and how the
// switches are written. The solution file name replaces the problem file's
// extension (the part after the last "." of its name) with ".sol"; a problem
// file whose solution file would be the problem file itself (a name ending
// in ".sol", or a link between the two) is refused, since writing the
// solution would destroy the problem.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "quorv/search.h"

namespace quorv {

struct Options {
  std::string problem_file;
  std::string solution_file;
  Limits limits;
};

class OptionsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Options parse_options(const std::vector<std::string>& args);
std::string solution_name(const std::string& problem_file);
// True when the two names lead to one file: the same name, or links to one file.
bool same_file(const std::string& a, const std::string& b);

}  // namespace quorv
