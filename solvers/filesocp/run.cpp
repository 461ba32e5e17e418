#include "filesocp/run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "cone/info_file.h"
#include "cone/problem_io.h"
#include "cone/status.h"
#include "filesocp/child.h"
#include "filesocp/cone_file.h"
#include "filesocp/formulation.h"

namespace filesocp {
namespace {

// A refusal with its status code for the info file.
struct Refusal : std::runtime_error {
  Refusal(int code_, const std::string& what) : std::runtime_error(what), code(code_) {}
  int code;
};

double parse_number(const std::string& text, const char* name) {
  try {
    size_t used = 0;
    double v = std::stod(text, &used);
    if (used == text.size() && std::isfinite(v)) return v;
  } catch (const std::exception&) {
  }
  throw Refusal(-7, std::string("argument ") + name + " '" + text + "' is not a number");
}

void write_proportions(const std::string& path, const std::vector<double>& share) {
  std::string out = "Record Share_of_census\n";
  for (size_t i = 1; i < share.size(); ++i) {
    out += std::to_string(i);
    out += ' ';
    cone::append_number(out, share[i]);
    out += '\n';
  }
  cone::write_whole_file(path, out);
}

int solve(const std::vector<std::string>& a) {
  const double minflag = parse_number(a[0], "MINFLAG");
  const double status_number = parse_number(a[1], "LIMIT");
  const double nx_value = parse_number(a[2], "NX");
  if (minflag != 0.0 && minflag != 1.0) throw Refusal(-7, "argument MINFLAG '" + a[0] + "' is neither 0 nor 1");
  if (!(status_number > 0.0)) throw Refusal(-7, "argument LIMIT '" + a[1] + "' is not a positive status number");
  if (!(nx_value >= 1.0) || nx_value != std::floor(nx_value) || nx_value > 2e9)
    throw Refusal(-7, "argument NX '" + a[2] + "' is not a positive whole number");
  const long nx = static_cast<long>(nx_value);
  const double limit_c = 1.0 / (2.0 * status_number);
  const std::string &cone_file = a[3], &prop_file = a[4], &wrapper = a[5], &input = a[6], &info = a[7], &xfile = a[8];

  ConeRecords records;
  try {
    records = read_cone_file(cone_file, minflag == 1.0);
  } catch (const std::runtime_error& e) {
    throw Refusal(-7, e.what());
  }
  std::string infeasible = obvious_infeasibility(records, nx);
  if (!infeasible.empty()) throw Refusal(1, cone_file + ": " + infeasible);

  Formulation f = formulate(records, nx, limit_c);
  cone::write_problem(input, f.problem);
  ChildOutcome child = run_child(wrapper, {input, info, xfile, a[9], a[10]});
  int status = 0;
  if (!child.started || !cone::read_info_status(info, status))
    throw Refusal(-7, child.error.empty() ? wrapper + " left no status in " + info : child.error);
  if (status != 0) return 1;
  std::vector<double> x = cone::read_vector(xfile);
  if (x.size() != static_cast<size_t>(f.problem.n))
    throw Refusal(-7, xfile + " holds " + std::to_string(x.size()) + " values where " + std::to_string(f.problem.n) +
                          " were expected");
  // The wrapper checked its solution; check the selection once more in its own terms.
  std::string fault = cone::verify_solution(f.problem, x, 1e-7);
  if (!fault.empty()) throw Refusal(-7, "the solver's shares fail their check: " + fault);
  write_proportions(prop_file, shares(f, records, x));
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
  try {
    return solve(args);
  } catch (const std::exception& e) {
    const Refusal* refusal = dynamic_cast<const Refusal*>(&e);
    cone::InfoRecord rec;
    rec.status = refusal ? refusal->code : -7;
    rec.log = std::string("filesocp.exe: ") + e.what() + "\n";
    rec.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "filesocp.exe: %s\n", e.what());
    try {
      cone::write_info(args[7], rec);
    } catch (const std::exception& w) {
      std::fprintf(stderr, "filesocp.exe: %s\n", w.what());
    }
    return 1;
  }
}

}  // namespace filesocp
