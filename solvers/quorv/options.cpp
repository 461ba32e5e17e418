/*
 * Turns the command line into Options. The first argument names the problem file, and its solution
 * file name is derived from it. A solution name that leads to the problem file itself is refused
 * before any switch is read. The remaining arguments are read as switch-value pairs, and each
 * value must be a finite number of 0 or more.
 */
#include "quorv/options.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>

namespace quorv {
namespace {

// Appended to every switch error, so each message also shows how switches are written; the tests
// compare these messages word for word.
constexpr const char* kSwitches = "use -t seconds, -n nodes, -g percent";

// A leading '+' is dropped, and then the whole text must parse as a finite double of 0 or more, so
// "ten", "inf" and "-1" each throw, naming the switch and the text as given.
double number(const std::string& sw, const std::string& text) {
  std::string_view t = text;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v) || v < 0)
    throw OptionsError("switch " + sw + " needs a number of 0 or more, not \"" + text + "\"; " + kSwitches);
  return v;
}

}  // namespace

std::string solution_name(const std::string& problem_file) {
  const size_t slash = problem_file.find_last_of('/');
  const size_t dot = problem_file.find_last_of('.');
  // A dot counts only after the last slash: "/d/run.1/ROOT" has none, so ".sol" is appended to the
  // whole name.
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_ext ? problem_file.substr(0, dot) : problem_file) + ".sol";
}

bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ec;  // a name that does not exist is no other file
  return std::filesystem::equivalent(a, b, ec);
}

Options parse_options(const std::vector<std::string>& args) {
  if (args.empty()) throw OptionsError("usage: Quorv.exe problem-file [-t seconds] [-n nodes] [-g percent]");
  Options o;
  o.problem_file = args[0];
  o.solution_file = solution_name(o.problem_file);
  if (same_file(o.problem_file, o.solution_file))
    throw OptionsError("the solution file " + o.solution_file + " is the problem file " + o.problem_file +
                       " itself: writing it would destroy the problem; give the problem file another name");
  // Switches sit at odd positions with their values after them; a repeated switch overwrites its
  // earlier value.
  for (size_t i = 1; i < args.size(); i += 2) {
    const std::string& sw = args[i];
    if (sw != "-t" && sw != "-n" && sw != "-g") throw OptionsError("unknown switch " + sw + "; " + kSwitches);
    if (i + 1 >= args.size()) throw OptionsError("switch " + sw + " needs a value; " + kSwitches);
    const double v = number(sw, args[i + 1]);
    if (sw == "-t")
      o.limits.seconds = v;
    else if (sw == "-n")
      o.limits.nodes = static_cast<long long>(std::min(v, 9e18));
    else
      o.limits.gap_percent = v;
  }
  return o;
}

}  // namespace quorv
