// Quorv.exe: chooses NX candidates of highest total value under a limit on
// their group coancestry, by branch and bound, and writes the solution file.
//
// Exit status: 0 a selection was written; 1 no selection was found; 2 a bad
// command line or problem file; 3 the solution file cannot be written; 4 out
// of memory. Whatever the failure, the solution file is left empty (the
// selection program reads that as no solution), except when its name is the
// problem file's own: then nothing is touched.
#include <cstdio>
#include <iostream>
#include <new>
#include <stdexcept>

#include "quorv/options.h"
#include "quorv/problem.h"
#include "quorv/solution_file.h"

namespace {

enum Exit { kSelection = 0, kNoSelection = 1, kBadInput = 2, kCannotWrite = 3, kOutOfMemory = 4 };

int fail(int status, const std::string& message) {
  std::fflush(stdout);
  std::cerr << "Quorv: " << message << '\n';
  return status;
}

void report_progress(const quorv::Progress& pr) {
  if (pr.has_best)
    std::printf("%10lld %10lld %16.6f %16.6f %10.4f %8.1f\n", pr.nodes, pr.open, pr.best, pr.bound, 100.0 * pr.gap,
                pr.seconds);
  else
    std::printf("%10lld %10lld %16s %16.6f %10s %8.1f\n", pr.nodes, pr.open, "-", pr.bound, "-", pr.seconds);
  std::fflush(stdout);
}

// The outcome in one statement: what was found and whether its gap is proven.
int report_outcome(const quorv::Problem& p, const quorv::Options& opt, const quorv::SearchResult& r) {
  const char* unproven = "the candidates' relationship matrix is not positive semidefinite";
  if (r.best.members.empty()) {
    if (p.nx > p.n())
      std::printf("Quorv: no selection: NX is %d but there are only %d candidates\n", p.nx, p.n());
    else if (r.stop == quorv::Stop::Proven && r.matrix_psd)
      std::printf("Quorv: no selection meets the coancestry limit (proven; %lld nodes, %.1f s)\n", r.nodes, r.seconds);
    else if (r.stop == quorv::Stop::Proven)
      std::printf(
          "Quorv: no selection found that meets the coancestry limit (%lld nodes, %.1f s); not proven that "
          "none exists: %s\n",
          r.nodes, r.seconds, unproven);
    else
      std::printf("Quorv: no feasible selection found (%lld nodes, %.1f s)\n", r.nodes, r.seconds);
    return kNoSelection;
  }
  if (!quorv::write_solution(opt.solution_file, p, r, opt.limits)) {
    quorv::write_empty(opt.solution_file);
    return fail(kCannotWrite, "cannot write the solution file " + opt.solution_file);
  }
  if (r.matrix_psd)
    std::printf("Quorv: %lld nodes, %.1f s, objective %.6f, bound %.6f\n", r.nodes, r.seconds, r.best.value, r.bound);
  else
    std::printf("Quorv: %lld nodes, %.1f s, objective %.6f, no proven bound: %s\n", r.nodes, r.seconds, r.best.value,
                unproven);
  std::printf("Quorv: %s\n", quorv::status_text(r, opt.limits).c_str());
  std::fflush(stdout);
  return kSelection;
}

int run(const std::vector<std::string>& args) {
  quorv::Options opt;
  try {
    opt = quorv::parse_options(args);
  } catch (const quorv::OptionsError& e) {
    // The empty file still says "no solution", but never in place of the problem file.
    if (!args.empty() && !quorv::same_file(args[0], quorv::solution_name(args[0])))
      quorv::write_empty(quorv::solution_name(args[0]));
    return fail(kBadInput, e.what());
  }
  // An empty file until a selection is written: the caller reads that as no solution.
  if (!quorv::write_empty(opt.solution_file))
    return fail(kCannotWrite, "cannot write the solution file " + opt.solution_file);
  quorv::Problem p;
  try {
    p = quorv::read_problem(opt.problem_file);
  } catch (const quorv::ProblemError& e) {
    return fail(kBadInput, e.what());
  } catch (const quorv::MemoryError& e) {
    return fail(kOutOfMemory, opt.problem_file + ": " + e.what());
  }
  std::printf("Quorv: %d candidates, choose %d, coancestry limit %.6g\n", p.n(), p.nx, p.c);
  std::printf("%10s %10s %16s %16s %10s %8s\n", "nodes", "open", "best", "bound", "gap%", "cpu s");
  std::fflush(stdout);
  quorv::SearchResult r;
  try {
    r = quorv::search(p, opt.limits, report_progress);
  } catch (const std::bad_alloc&) {
    const double block = double(p.n()) * double(p.n()) * sizeof(double);
    return fail(kOutOfMemory, "out of memory in the search: its working storage for " + std::to_string(p.n()) +
                                  " candidates (dense " + std::to_string(p.n()) + " x " + std::to_string(p.n()) +
                                  " matrices of " + quorv::byte_text(block) + " each) could not be allocated");
  }
  return report_outcome(p, opt, r);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    return fail(kOutOfMemory, "out of memory");
  } catch (const std::length_error& e) {  // a size beyond what can be allocated at all
    return fail(kOutOfMemory, std::string("out of memory: ") + e.what());
  }
}
