// Quorv.exe: chooses NX candidates of highest total value under a limit on
// their group coancestry, by branch and bound, and writes the solution file.
#include <cstdio>
#include <iostream>

#include "quorv/options.h"
#include "quorv/problem.h"
#include "quorv/solution_file.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  quorv::Options opt;
  try {
    opt = quorv::parse_options(args);
  } catch (const quorv::OptionsError& e) {
    if (!args.empty()) quorv::write_empty(quorv::solution_name(args[0]));
    std::cerr << "Quorv: " << e.what() << '\n';
    return 2;
  }
  // An empty file until a selection is written: the caller reads that as no solution.
  quorv::write_empty(opt.solution_file);
  quorv::Problem p;
  try {
    p = quorv::read_problem(opt.problem_file);
  } catch (const quorv::ProblemError& e) {
    std::cerr << "Quorv: " << e.what() << '\n';
    return 2;
  }
  std::printf("Quorv: %d candidates, choose %d, coancestry limit %.6g\n", p.n(), p.nx, p.c);
  std::printf("%10s %10s %16s %16s %10s %8s\n", "nodes", "open", "best", "bound", "gap%", "cpu s");
  std::fflush(stdout);
  auto report = [](const quorv::Progress& pr) {
    if (pr.has_best)
      std::printf("%10lld %10lld %16.6f %16.6f %10.4f %8.1f\n", pr.nodes, pr.open, pr.best, pr.bound, 100.0 * pr.gap,
                  pr.seconds);
    else
      std::printf("%10lld %10lld %16s %16.6f %10s %8.1f\n", pr.nodes, pr.open, "-", pr.bound, "-", pr.seconds);
    std::fflush(stdout);
  };
  const quorv::SearchResult r = quorv::search(p, opt.limits, report);
  if (!r.matrix_psd)
    std::printf(
        "Quorv: warning: the candidates' relationship matrix is not positive semidefinite;\n"
        "       the bound is not proven\n");
  if (r.best.members.empty()) {
    if (r.stop == quorv::Stop::Proven)
      std::printf("Quorv: no selection meets the coancestry limit (proven; %lld nodes, %.1f s)\n", r.nodes, r.seconds);
    else
      std::printf("Quorv: no feasible selection found (%lld nodes, %.1f s)\n", r.nodes, r.seconds);
    return 1;
  }
  if (!quorv::write_solution(opt.solution_file, p, r, opt.limits)) {
    std::cerr << "Quorv: cannot write " << opt.solution_file << '\n';
    quorv::write_empty(opt.solution_file);
    return 3;
  }
  std::printf("Quorv: %lld nodes, %.1f s, objective %.6f, bound %.6f\nQuorv: %s\n", r.nodes, r.seconds, r.best.value,
              r.bound, quorv::status_text(r, opt.limits).c_str());
  std::fflush(stdout);
  return 0;
}
