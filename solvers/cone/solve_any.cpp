// solve_any() (declared in working_set.h): the working set where it applies,
// else the whole problem; the log says which and why.
#include <chrono>
#include <optional>
#include <string>

#include "cone/reduced.h"
#include "cone/vectors.h"
#include "cone/working_set.h"

namespace cone {

Result solve_any(const Problem& problem, const Settings& settings, const WorkingSetSettings& ws) {
  const auto t0 = std::chrono::steady_clock::now();
  std::string why;
  std::string log;
  std::optional<ReducedForm> form = recognise(problem, &why);
  const int size = problem.n + problem.p() + problem.m();
  if (!form) {
    append_line(log, "working set not used: %s", why.c_str());
  } else if (size <= ws.solve_whole_up_to) {
    // A small problem is solved whole: that takes milliseconds and no rounds.
    append_line(log, "working set not used: %d variables, equalities and cone rows are solved whole", size);
    form.reset();
  }
  if (form) {
    bool solved = false;
    Result r = solve_working_set(problem, *form, settings, ws, solved);
    if (solved) return r;
    log = r.log + "solving the whole problem instead\n";
  }
  Result r = solve(problem, settings);
  r.log = log + r.log;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

}  // namespace cone
