// ecos-wrapper.exe INPUT INFO X Y Z
// Reads a conic program from INPUT (format in cone/problem_io.h), solves it
// with the interior-point cone engine and writes the status record, the log
// and the key records into INFO (cone/info_file.h), and the primal solution
// and the duals of the equalities and of the cone rows into X, Y and Z, one
// value per line. Exits 0 on an optimal solve, 1 on any other outcome that
// was recorded in INFO, 2 when not even INFO could be written. A problem that
// cannot be read (a malformed or non-finite number, a count the file cannot
// hold) or memory that cannot be allocated ends with status -7 and the reason
// in INFO's log.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>

#include "cone/info_file.h"
#include "cone/ipm.h"
#include "cone/out_of_memory.h"
#include "cone/problem_io.h"
#include "cone/working_set.h"

namespace {

// Status -7 with the reason in the log.
void fail(cone::InfoRecord& info, const std::string& why) {
  info.status = cone::code(cone::Status::kUnknown);
  info.log += "error: " + why + "\n";
  std::fprintf(stderr, "ecos-wrapper.exe: %s\n", why.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  if (argc != 6) {
    std::fprintf(stderr, "usage: ecos-wrapper.exe INPUT INFO X Y Z\n");
    return 2;
  }
  const std::string input = argv[1], info_path = argv[2];
  cone::InfoRecord info;
  // What the wrapper is doing, for a failed allocation outside the engine's named blocks.
  std::string doing = "reading " + input;
  std::error_code size_error;
  const auto input_size = std::filesystem::file_size(input, size_error);
  if (!size_error) doing += " (a file of " + cone::byte_size(static_cast<double>(input_size)) + ")";
  try {
    cone::Problem problem = cone::read_problem(input);
    doing = "solving the problem of " + input + " (" + std::to_string(problem.n) + " variables, " +
            std::to_string(problem.p()) + " equalities, " + std::to_string(problem.m()) + " cone rows)";
    char head[200];
    std::snprintf(head, sizeof head,
                  "TAVRO cone solver: %d variables, %d equalities, %d cone rows (%d linear, "
                  "%zu second-order cones)\n",
                  problem.n, problem.p(), problem.m(), problem.l, problem.soc.size());
    info.log = head;
    cone::Result r = cone::solve_any(problem);
    info.status = cone::code(r.status);
    info.iterations = r.iterations;
    info.primal_objective = r.primal_objective;
    info.log += r.log;
    char tail[400];
    std::snprintf(tail, sizeof tail,
                  "status %d: %s (%s)\ndual objective = %.15g\nresiduals: primal %.3e, dual "
                  "%.3e, gap %.3e\nsolve time %.6f s\n",
                  info.status, cone::describe(r.status).c_str(), r.message.c_str(), r.dual_objective, r.primal_residual,
                  r.dual_residual, r.gap, r.seconds);
    info.log += tail;
    doing = "writing the solution";
    cone::write_vector(argv[3], r.x);
    cone::write_vector(argv[4], r.y);
    cone::write_vector(argv[5], r.z);
  } catch (const std::bad_alloc&) {
    fail(info, "could not allocate memory while " + doing);
  } catch (const std::exception& e) {
    fail(info, e.what());
  }
  info.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  try {
    cone::write_info(info_path, info);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ecos-wrapper.exe: %s\n", e.what());
    return 2;
  }
  return info.status == 0 ? 0 : 1;
}
