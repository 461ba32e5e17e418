#include "filesocp/run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "cone/info_file.h"
#include "cone/problem_io.h"
#include "cone/status.h"
#include "filesocp/cone_file.h"
#include "filesocp/formulation.h"
#include "filesocp/out_of_memory.h"
#include "filesocp/proportions.h"
#include "platform/process.h"

namespace filesocp {
namespace {

// A refusal with its status code for the info file.
struct Refusal : std::runtime_error {
  Refusal(int code_, const std::string& what) : std::runtime_error(what), code(code_) {}
  int code;
};

// The eleven arguments by name.
struct Arguments {
  std::string minflag, limit, nx, cone_file, prop_file, wrapper, input, info, x, y, z;
  explicit Arguments(const std::vector<std::string>& a)
      : minflag(a[0]),
        limit(a[1]),
        nx(a[2]),
        cone_file(a[3]),
        prop_file(a[4]),
        wrapper(a[5]),
        input(a[6]),
        info(a[7]),
        x(a[8]),
        y(a[9]),
        z(a[10]) {}
};

double parse_number(const std::string& text, const char* name) {
  // strtod rather than stod: a limit so loose that its status number is
  // subnormal is still a number.
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size())
    throw Refusal(-7, std::string("argument ") + name + " '" + text + "' is not a number");
  if (!std::isfinite(v)) throw Refusal(-7, std::string("argument ") + name + " '" + text + "' is not a finite number");
  return v;
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ea, eb;
  const auto ca = std::filesystem::weakly_canonical(a, ea), cb = std::filesystem::weakly_canonical(b, eb);
  return ea || eb ? a == b : ca == cb;
}

// The files this program or the wrapper writes must each have a name of
// their own, none the cone problem file: otherwise a run would overwrite its
// own input or read one file as another.
void refuse_shared_names(const Arguments& a) {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"PROPFILE", &a.prop_file}, {"INPUT", &a.input}, {"INFO", &a.info}, {"X", &a.x}, {"Y", &a.y}, {"Z", &a.z}};
  for (size_t i = 0; i < std::size(outputs); ++i) {
    if (same_file(*outputs[i].second, a.cone_file))
      throw Refusal(-7, std::string("argument ") + outputs[i].first + " '" + *outputs[i].second +
                            "' names the cone problem file");
    for (size_t j = 0; j < i; ++j)
      if (same_file(*outputs[i].second, *outputs[j].second))
        throw Refusal(-7, std::string("arguments ") + outputs[j].first + " and " + outputs[i].first +
                              " name the same file '" + *outputs[i].second + "'");
  }
}

// Nothing of an earlier run may be taken for this run's answer: its
// proportions, status and solution files go before anything else happens.
void remove_earlier_results(const Arguments& a) {
  for (const std::string* path : {&a.prop_file, &a.info, &a.x, &a.y, &a.z}) {
    std::error_code ec;
    std::filesystem::remove(*path, ec);
    if (ec) throw Refusal(-7, "cannot remove the earlier run's " + *path + ": " + ec.message());
  }
}

// Runs the wrapper; returns its status code, 0 only when it solved the
// problem and left its solution. Every way it can fail without saying so in
// its info file is a refusal of this run.
int run_wrapper(const Arguments& a) {
  const platform::ChildOutcome child = platform::run_child({a.wrapper, a.input, a.info, a.x, a.y, a.z});
  if (!child.started) throw Refusal(-7, child.error);
  if (child.signalled || child.code < 0) throw Refusal(-7, a.wrapper + " " + child.describe());
  int status = 0;
  if (!cone::read_info_status(a.info, status))
    throw Refusal(-7, a.wrapper + " " + child.describe() + " and left no status in " + a.info);
  if (status != 0) return status;
  if (child.code != 0)
    throw Refusal(-7, a.wrapper + " " + child.describe() + " although its status record in " + a.info + " says 0");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(a.x, ec)) throw Refusal(-7, a.wrapper + " left no solution in " + a.x);
  return 0;
}

// `doing` follows the steps, for a failed allocation that does not name itself.
int solve(const Arguments& a, std::string& doing) {
  refuse_shared_names(a);
  remove_earlier_results(a);
  const double minflag = parse_number(a.minflag, "MINFLAG");
  const double status_number = parse_number(a.limit, "LIMIT");
  const double nx_value = parse_number(a.nx, "NX");
  if (minflag != 0.0 && minflag != 1.0) throw Refusal(-7, "argument MINFLAG '" + a.minflag + "' is neither 0 nor 1");
  if (!(status_number > 0.0)) throw Refusal(-7, "argument LIMIT '" + a.limit + "' is not a positive status number");
  if (!(nx_value >= 1.0) || nx_value != std::floor(nx_value) || nx_value > 2e9)
    throw Refusal(-7, "argument NX '" + a.nx + "' is not a positive whole number");
  const long nx = static_cast<long>(nx_value);
  // Infinite for a subnormal status number: a limit that cannot bind.
  const double limit_c = 1.0 / (2.0 * status_number);

  ConeRecords records;
  try {
    doing = "reading " + a.cone_file;
    records = read_cone_file(a.cone_file, minflag == 1.0);
  } catch (const OutOfMemory&) {
    throw;
  } catch (const std::runtime_error& e) {
    throw Refusal(-7, e.what());
  }
  std::string infeasible = obvious_infeasibility(records, nx);
  if (!infeasible.empty()) throw Refusal(1, a.cone_file + ": " + infeasible);

  std::vector<double> share;
  {
    doing = "building the conic program of " + std::to_string(records.count()) + " records";
    const Formulation f = formulate(records, nx, limit_c);
    doing = "writing " + a.input;
    try {
      cone::write_problem(a.input, f.problem);
    } catch (const std::bad_alloc&) {
      throw OutOfMemory("the text of the conic program for " + a.input,
                        static_cast<double>(f.problem.G.nnz() + f.problem.A.nnz()) * 50.0);
    }
    doing = "running " + a.wrapper;
    if (run_wrapper(a) != 0) return 1;
    doing = "reading and checking the solver's solution in " + a.x;
    std::vector<double> x;
    try {
      x = cone::read_vector(a.x);
    } catch (const std::bad_alloc&) {
      std::error_code ec;
      const auto size = std::filesystem::file_size(a.x, ec);
      throw OutOfMemory("the solver's solution in " + a.x + " (" + std::to_string(f.problem.n) + " values)",
                        static_cast<double>(ec ? 0 : size) + static_cast<double>(f.problem.n) * 8.0);
    }
    if (x.size() != static_cast<size_t>(f.problem.n))
      throw Refusal(-7, a.x + " holds " + std::to_string(x.size()) + " values where " + std::to_string(f.problem.n) +
                            " were expected");
    // The wrapper checked its solution; check the selection once more in its own terms.
    std::string fault = cone::verify_solution(f.problem, x, 1e-7);
    if (!fault.empty()) throw Refusal(-7, "the solver's shares fail their check: " + fault);
    share = shares(f, records, x);
  }
  doing = "writing " + a.prop_file;
  write_proportions(a.prop_file, share);
  return 0;
}

}  // namespace

int run(const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  if (args.size() != 11) {
    std::fprintf(stderr,
                 "usage: filesocp.exe MINFLAG LIMIT NX CONEFILE PROPFILE WRAPPER INPUT INFO X Y Z"
                 " (got %zu arguments)\n",
                 args.size());
    return 2;
  }
  const Arguments a(args);
  cone::InfoRecord rec;
  std::string doing = "checking the arguments";
  try {
    return solve(a, doing);
  } catch (const Refusal& e) {
    rec.status = e.code;
    rec.log = e.what();
  } catch (const std::bad_alloc&) {
    rec.log = "not enough memory while " + doing;
  } catch (const std::exception& e) {
    rec.log = e.what();
  }
  std::fprintf(stderr, "filesocp.exe: %s\n", rec.log.c_str());
  rec.log = "filesocp.exe: " + rec.log + "\n";
  rec.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Never over the cone problem file, whatever the arguments say.
  if (!same_file(a.info, a.cone_file)) {
    try {
      cone::write_info(a.info, rec);
    } catch (const std::exception& w) {
      std::fprintf(stderr, "filesocp.exe: %s\n", w.what());
    }
  }
  return 1;
}

}  // namespace filesocp
