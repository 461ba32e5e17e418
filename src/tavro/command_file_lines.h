// The twelve lines of a command file as the system writes them, from a run's
// settings: numbers in their fixed widths followed by their comments, C in the
// exponent form of 13 characters, and line 10 holding ROUND as one digit for
// unequal contributions (FLAGTYPE 1), else SWITCHES (possibly empty). Texts
// are written without trailing blanks. Reading the lines back gives every
// setting unchanged, except C, which keeps five significant digits.
#pragma once
#include <string>
#include <vector>

#include "tavro/settings.h"

namespace tavro {

std::vector<std::string> command_file_lines(const Settings& s);

}  // namespace tavro
