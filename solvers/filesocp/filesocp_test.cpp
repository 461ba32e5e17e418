#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cone/info_file.h"
#include "cone/ipm.h"
#include "cone/reduced.h"
#include "cone/working_set.h"
#include "filesocp/formulation.h"
#include "filesocp/run.h"
#include "filesocp/test_pedigree.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace {

using filesocp_testing::Pedigree;

std::string bin_dir() { return testing_support::program_path(""); }

struct Outcome {
  int exit_code = 0;
  int status = -99;
  std::string info;
  std::vector<double> share;  // index 0 unused
  std::string header;
};

// The eleven arguments of a run in `dir` on its cone problem file t_socp_in.txt.
std::vector<std::string> arguments(const testing_support::TempDir& dir, const std::string& limit = "1.60000000000000",
                                   long nx = 10, int minflag = 0,
                                   const std::string& wrapper = bin_dir() + "ecos-wrapper.exe") {
  return {std::to_string(minflag),    limit,
          std::to_string(nx),         dir.file("t_socp_in.txt"),
          dir.file("t_socp_out.txt"), wrapper,
          dir.file("ecos-input.txt"), dir.file("ecos-info.txt"),
          dir.file("ecos-x.txt"),     dir.file("ecos-y.txt"),
          dir.file("ecos-z.txt")};
}

// Runs the whole chain in a temporary folder; `limit` is the status number 1/(2C).
Outcome run_chain(const testing_support::TempDir& dir, const std::string& cone_text, const std::string& limit, long nx,
                  int minflag = 0, std::string wrapper = bin_dir() + "ecos-wrapper.exe") {
  dir.write("t_socp_in.txt", cone_text);
  Outcome o;
  o.exit_code = filesocp::run(arguments(dir, limit, nx, minflag, wrapper));
  cone::read_info_status(dir.file("ecos-info.txt"), o.status);
  o.info = dir.read("ecos-info.txt");
  std::istringstream in(dir.read("t_socp_out.txt"));
  std::getline(in, o.header);
  o.share.push_back(0.0);
  int index;
  double value;
  while (in >> index >> value) {
    EXPECT_EQ(index, static_cast<int>(o.share.size()));
    o.share.push_back(value);
  }
  return o;
}

std::string text(const Pedigree& p, bool with_min = false) { return filesocp_testing::cone_file_text(p, with_min); }

// The best selection without the limit: minima first, then the best values up to their maxima.
std::vector<double> best_by_value(const Pedigree& p, long nx, bool with_min) {
  std::vector<double> best(p.ebv.size(), 0.0);
  double left = static_cast<double>(nx);
  for (int i = 1; i <= p.count(); ++i)
    if (p.max[i] > 0 && with_min) {
      best[i] = static_cast<double>(p.min[i]);
      left -= best[i];
    }
  std::vector<int> order;
  for (int i = 1; i <= p.count(); ++i)
    if (p.max[i] > 0) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](int x, int y) { return p.ebv[x] > p.ebv[y]; });
  for (int i : order) {
    double add = std::min(left, static_cast<double>(p.max[i]) - best[i]);
    best[i] += add;
    left -= add;
  }
  return best;
}

// A stand-in for the wrapper: a shell script with the wrapper's arguments
// INPUT INFO X Y Z as $1..$5.
std::string wrapper_script(const testing_support::TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.write(name, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

Pedigree founders(long max1, long max2, long min1 = 0) {
  Pedigree p;
  p.add(0, 0, 1.0, max1, min1);
  p.add(0, 0, 2.0, max2);
  return p;
}

Pedigree full_sibs() {  // two parents that are no candidates, two sibs that are
  Pedigree p;
  p.add(0, 0, 5.0, 0);
  p.add(0, 0, 5.0, 0);
  p.add(1, 2, 1.0, 10);
  p.add(1, 2, 2.0, 10);
  return p;
}

Pedigree parent_offspring() {
  Pedigree p;
  p.add(0, 0, 1.0, 10);
  p.add(0, 0, 9.0, 0);
  p.add(1, 2, 2.0, 10);
  return p;
}

struct KnownCase {
  const char* name;
  Pedigree pedigree;
  int minflag;
  std::string limit;
  std::vector<double> share;  // expected, index 0 unused
};

TEST(Filesocp, OptimaKnownByHand) {
  // Unrelated founders: coancestry (c1^2 + c2^2)/2; with C = 0.3125 (limit
  // 1.6) and c1 + c2 = 1 the best is c2 = 0.75. Sibs, and a parent with its
  // offspring, both have coancestry (1 - c1 c2)/2; C = 0.4 (limit 1.25) gives
  // c2 = (1 + sqrt(0.2))/2.
  const double sib = 10.0 * (1.0 + std::sqrt(0.2)) / 2.0;
  const KnownCase cases[] = {
      {"active limit", founders(10, 10), 0, "1.60000000000000", {0, 2.5, 7.5}},
      {"inactive limit", founders(10, 10), 0, "0.900000000000000", {0, 0, 10}},
      {"maximum binds", founders(10, 6), 0, "0.900000000000000", {0, 4, 6}},
      {"minimum binds", founders(10, 10, 4), 1, "0.900000000000000", {0, 4, 6}},
      {"full sibs", full_sibs(), 0, "1.25000000000000", {0, 0, 0, 10 - sib, sib}},
      {"parent and offspring", parent_offspring(), 0, "1.25000000000000", {0, 10 - sib, 0, sib}},
      // Limits that no group coancestry can reach: the best values alone.
      {"C = 1e300", founders(10, 10), 0, "5.000000000000000E-301", {0, 0, 10}},
      {"C = 1 on full sibs", full_sibs(), 0, "0.500000000000000", {0, 0, 0, 0, 10}},
  };
  for (const KnownCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    Outcome o = run_chain(dir, text(c.pedigree, c.minflag == 1), c.limit, 10, c.minflag);
    ASSERT_EQ(o.status, 0) << o.info;
    EXPECT_EQ(o.exit_code, 0);
    ASSERT_EQ(o.share.size(), c.share.size());
    for (size_t i = 1; i < c.share.size(); ++i) EXPECT_NEAR(o.share[i], c.share[i], 1e-7) << i;
    // The key records carry the negated average genetic value.
    const double avg = [&] {
      double s = 0;
      for (size_t i = 1; i < c.share.size(); ++i) s += c.share[i] * c.pedigree.ebv[i];
      return s / 10.0;
    }();
    std::string key = "\nprimal objective = ";
    size_t at = o.info.find(key);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(o.info.substr(at + key.size())), -avg, 1e-8);
    EXPECT_NE(o.info.find("\nttotal = "), std::string::npos);
    EXPECT_NE(o.info.find("\niteration = "), std::string::npos);
  }
}

TEST(Filesocp, InfeasibleProblemsGiveStatusOne) {
  struct Case {
    const char* name;
    Pedigree pedigree;
    int minflag;
    std::string limit;
    const char* says;  // part of the message, "" when the solver finds it
  };
  Pedigree mins = founders(10, 10, 7);
  mins.min[2] = 5;
  const Case cases[] = {
      {"maxima below NX", founders(3, 4), 0, "1.00000000000000", "maxima add up to 7"},
      {"minima above NX", mins, 1, "1.00000000000000", "minima add up to 12"},
      // The least coancestry of two unrelated founders is 0.25; C = 0.2 is below it.
      {"limit below the least coancestry", founders(10, 10), 0, "2.50000000000000", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    Outcome o = run_chain(dir, text(c.pedigree, c.minflag == 1), c.limit, 10, c.minflag);
    EXPECT_EQ(o.status, 1) << o.info;
    EXPECT_NE(o.exit_code, 0);
    EXPECT_NE(o.info.find(c.says), std::string::npos) << o.info;
  }
}

TEST(Filesocp, RefusalsNameTheFaultAndGiveStatusMinusSeven) {
  struct Case {
    const char* name;
    std::string cone_text;  // "" for a missing file
    std::string wrapper;
    const char* says;
  };
  const std::string good = text(founders(10, 10));
  const Case cases[] = {
      {"missing cone file", "", bin_dir() + "ecos-wrapper.exe", "cannot open"},
      {"parent after progeny", "Header\n1,0,2,1.0,3\n2,0,0,1.0,3\n", bin_dir() + "ecos-wrapper.exe",
       "line 2: parent 2 of record 1 is not numbered below"},
      {"bad value", "Header\n1,0,0,x1.5,3\n", bin_dir() + "ecos-wrapper.exe", "EBV 'x1.5'"},
      {"value not a number", "Header\n1,0,0,1.0,3\n2,0,0,nan,3\n", bin_dir() + "ecos-wrapper.exe",
       "line 3: EBV 'nan' of record 2 is not a finite number"},
      {"infinite value", "Header\n1,0,0,inf,3\n", bin_dir() + "ecos-wrapper.exe",
       "line 2: EBV 'inf' of record 1 is not a finite number"},
      {"value beyond double", "Header\n1,0,0,-1e999,3\n", bin_dir() + "ecos-wrapper.exe",
       "EBV '-1e999' of record 1 is not a finite number"},
      {"wrapper missing", good, "/nonexistent/ecos-wrapper.exe", "cannot start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    Outcome o;
    if (c.cone_text.empty()) {
      o.exit_code =
          filesocp::run({"0", "1.6", "10", dir.file("none.txt"), dir.file("out.txt"), c.wrapper, dir.file("in"),
                         dir.file("ecos-info.txt"), dir.file("x"), dir.file("y"), dir.file("z")});
      cone::read_info_status(dir.file("ecos-info.txt"), o.status);
      o.info = dir.read("ecos-info.txt");
    } else {
      o = run_chain(dir, c.cone_text, "1.60000000000000", 10, 0, c.wrapper);
    }
    EXPECT_EQ(o.status, -7) << o.info;
    EXPECT_NE(o.exit_code, 0);
    EXPECT_NE(o.info.find(c.says), std::string::npos) << o.info;
    EXPECT_EQ(o.info.substr(0, 18), "exitflag =      -7");
  }
}

TEST(Filesocp, ArgumentsThatAreNoFiniteNumbersAreRefused) {
  struct Case {
    size_t argument;  // 0 MINFLAG, 1 LIMIT, 2 NX
    const char* value;
    const char* says;
  };
  const Case cases[] = {
      {1, "nan", "argument LIMIT 'nan' is not a finite number"},
      {1, "inf", "argument LIMIT 'inf' is not a finite number"},
      {1, "1e999", "argument LIMIT '1e999' is not a finite number"},
      {0, "NaN", "argument MINFLAG 'NaN' is not a finite number"},
      {2, "-infinity", "argument NX '-infinity' is not a finite number"},
      {2, "", "argument NX '' is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    testing_support::TempDir dir;
    dir.write("t_socp_in.txt", text(founders(10, 10)));
    std::vector<std::string> args = arguments(dir);
    args[c.argument] = c.value;
    EXPECT_NE(filesocp::run(args), 0);
    int status = 0;
    ASSERT_TRUE(cone::read_info_status(dir.file("ecos-info.txt"), status));
    EXPECT_EQ(status, -7);
    EXPECT_NE(dir.read("ecos-info.txt").find(c.says), std::string::npos) << dir.read("ecos-info.txt");
  }
}

// A wrapper that dies or leaves its work undone fails the run (status -7 and a
// non-zero exit), and nothing an earlier run left is taken for its answer:
// the stale proportions, status and solution files are gone.
TEST(Filesocp, AWrapperThatFailsWithoutSayingSoFailsTheRun) {
  struct Case {
    const char* name;
    const char* body;
    const char* says;
  };
  const Case cases[] = {
      {"killed by a signal", "kill -9 $$\n", "ended by signal 9"},
      {"exit 3 and no info file", "exit 3\n", "exited with code 3 and left no status in"},
      {"status 0 but no x file", "printf 'exitflag =       0\\n' > \"$2\"\n", "left no solution in"},
      {"status 0 but exit 1", "printf 'exitflag =       0\\n' > \"$2\"; echo 5 > \"$3\"; exit 1\n",
       "exited with code 1 although its status record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    // What a successful earlier run left behind.
    dir.write("t_socp_out.txt", "Record Share_of_census\n1 2.5\n2 7.5\n");
    dir.write("ecos-info.txt", "exitflag =       0\nttotal = 0.1\nprimal objective = -1.75\niteration = 9\n");
    dir.write("ecos-x.txt", "2.5\n7.5\n0.25\n0.75\n");
    const Outcome o =
        run_chain(dir, text(founders(10, 10)), "1.60000000000000", 10, 0, wrapper_script(dir, "wrapper.sh", c.body));
    EXPECT_EQ(o.status, -7) << o.info;
    EXPECT_NE(o.exit_code, 0);
    EXPECT_NE(o.info.find(c.says), std::string::npos) << o.info;
    EXPECT_FALSE(std::filesystem::exists(dir.file("t_socp_out.txt")));
  }
}

// Restores PATH when it goes.
class PathSetting {
 public:
  explicit PathSetting(const std::string& path) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", path.c_str(), 1);
  }
  ~PathSetting() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

// The wrapper named without a folder is found in the current folder first,
// then along the search path.
TEST(Filesocp, AWrapperNamedWithoutAFolderIsLookedForHereFirst) {
  struct Case {
    const char* name;
    bool here;  // the real wrapper in the current folder; a failing one on PATH
  };
  for (const Case c : {Case{"in the current folder", true}, Case{"along the search path", false}}) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.file("work"));
    std::filesystem::create_directories(dir.file("path"));
    const std::string real = bin_dir() + "ecos-wrapper.exe";
    if (c.here) {
      std::filesystem::create_symlink(real, dir.file("work/ecos-wrapper.exe"));
      wrapper_script(dir, "path/ecos-wrapper.exe", "exit 3\n");
    } else {
      std::filesystem::create_symlink(real, dir.file("path/ecos-wrapper.exe"));
    }
    PathSetting path(dir.file("path") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : ""));
    testing_support::ChangeDir here(dir.file("work"));
    const Outcome o = run_chain(dir, text(founders(10, 10)), "1.60000000000000", 10, 0, "ecos-wrapper.exe");
    EXPECT_EQ(o.status, 0) << o.info;
    EXPECT_EQ(o.exit_code, 0);
    ASSERT_EQ(o.share.size(), 3u);
    EXPECT_NEAR(o.share[2], 7.5, 1e-7);
  }
}

// A proportions or status file named like the cone problem file would
// overwrite the run's input: refused, and the cone problem file kept.
TEST(Filesocp, OutputsNamedLikeTheConeFileAreRefusedAndItIsKept) {
  for (size_t argument : {4u, 7u}) {  // PROPFILE, INFO
    SCOPED_TRACE(argument);
    testing_support::TempDir dir;
    dir.write("t_socp_in.txt", text(founders(10, 10)));
    std::vector<std::string> args = arguments(dir);
    args[argument] = dir.path() + "/./t_socp_in.txt";
    EXPECT_NE(filesocp::run(args), 0);
    EXPECT_EQ(dir.read("t_socp_in.txt"), text(founders(10, 10)));
    if (argument == 4) {
      EXPECT_NE(dir.read("ecos-info.txt").find("names the cone problem file"), std::string::npos);
    }
  }
}

// A limit that no group coancestry can reach (C of 1 or more) leaves the best
// selection by value, found as optimal.
TEST(Filesocp, ALimitThatCannotBindGivesTheBestSelectionByValue) {
  const Pedigree p = filesocp_testing::simulate(220, 60, 5);
  const std::vector<double> best = best_by_value(p, 20, false);
  // C = 1, C = 1e300, and C = 1.8e308 (a subnormal status number).
  for (const char* limit : {"0.500000000000000", "5.000000000000000E-301", "2.8E-309"}) {
    SCOPED_TRACE(limit);
    testing_support::TempDir dir;
    const Outcome o = run_chain(dir, text(p), limit, 20);
    ASSERT_EQ(o.status, 0) << o.info;
    EXPECT_EQ(o.exit_code, 0);
    ASSERT_EQ(o.share.size(), best.size());
    for (size_t i = 1; i < best.size(); ++i) EXPECT_NEAR(o.share[i], best[i], 1e-6) << i;
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVRO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TAVRO_SANITIZED 1
#endif
#endif

// filesocp.exe held to 100 MB of address space on a million records: the
// failed allocation is its own failure, status -7 with what did not fit.
TEST(FilesocpProgram, RunningOutOfMemoryIsAFailureThatSaysWhatDidNotFit) {
#ifdef TAVRO_SANITIZED
  GTEST_SKIP() << "a sanitizer's own reservations do not fit under an address-space limit";
#endif
  testing_support::TempDir dir;
  std::string cone = "Header line - skipped\n";
  for (int i = 1; i <= 1000000; ++i) cone += std::to_string(i) + ",0,0,1,1\n";
  dir.write("big_socp_in.txt", cone);
  const testing_support::RunResult r = testing_support::run_capture(
      {"/bin/sh", "-c", "ulimit -v 100000 && exec \"$0\" \"$@\"", bin_dir() + "filesocp.exe", "0", "1.6", "10",
       dir.file("big_socp_in.txt"), dir.file("big_socp_out.txt"), bin_dir() + "ecos-wrapper.exe",
       dir.file("ecos-input.txt"), dir.file("ecos-info.txt"), dir.file("ecos-x.txt"), dir.file("ecos-y.txt"),
       dir.file("ecos-z.txt")});
  EXPECT_EQ(r.status, 1) << r.err;
  int status = 0;
  ASSERT_TRUE(cone::read_info_status(dir.file("ecos-info.txt"), status)) << r.err;
  EXPECT_EQ(status, -7);
  const std::string info = dir.read("ecos-info.txt");
  EXPECT_NE(info.find("not enough memory for "), std::string::npos) << info;
  EXPECT_NE(info.find(" MB)"), std::string::npos) << info;
  EXPECT_FALSE(std::filesystem::exists(dir.file("big_socp_out.txt")));
}

TEST(Filesocp, ProportionsCoverEveryRecordInFileOrder) {
  testing_support::TempDir dir;
  Pedigree p = full_sibs();
  p.add(0, 0, 0.0, 0);  // a later non-candidate
  Outcome o = run_chain(dir, text(p), "1.25000000000000", 10);
  ASSERT_EQ(o.status, 0);
  EXPECT_FALSE(o.header.empty());
  ASSERT_EQ(o.share.size(), 6u);
  EXPECT_EQ(o.share[1], 0.0);
  EXPECT_EQ(o.share[5], 0.0);
}

// Simulated pedigrees: the shares add up to NX, keep their bounds and meet the
// limit (by the tabular method), which binds whenever the unconstrained best exceeds it.
TEST(Filesocp, SimulatedSelectionsMeetTheirConstraints) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    Pedigree p = filesocp_testing::simulate(220, 60, seed);
    const long nx = 20;
    const bool with_min = seed % 2 == 0;
    if (with_min)
      for (int i = p.count() - 59; i <= p.count(); i += 7) p.min[i] = 1;
    auto a = filesocp_testing::tabular(p);
    const std::vector<double> best = best_by_value(p, nx, with_min);
    const double free_theta = filesocp_testing::coancestry(a, best, nx);
    for (double c : {0.6 * free_theta, 0.8 * free_theta, 1.2 * free_theta}) {
      SCOPED_TRACE(c);
      testing_support::TempDir dir;
      char limit[64];
      std::snprintf(limit, sizeof limit, "%.15f", 1.0 / (2.0 * c));
      Outcome o = run_chain(dir, text(p, with_min), limit, nx, with_min ? 1 : 0);
      if (o.status == 1) continue;  // a limit below the least achievable coancestry
      ASSERT_EQ(o.status, 0) << o.info;
      double sum = 0.0;
      for (int i = 1; i <= p.count(); ++i) {
        sum += o.share[i];
        EXPECT_LE(o.share[i], static_cast<double>(p.max[i]));
        EXPECT_GE(o.share[i], p.max[i] > 0 ? static_cast<double>(p.min[i] * with_min) : 0.0);
      }
      EXPECT_NEAR(sum, static_cast<double>(nx), 1e-7 * nx);
      const double theta = filesocp_testing::coancestry(a, o.share, nx);
      const double cc = 1.0 / (2.0 * std::stod(limit));
      EXPECT_LE(theta, cc * (1 + 1e-7));
      if (free_theta > cc)
        EXPECT_GE(theta, cc * (1 - 1e-6));
      else
        EXPECT_NEAR(theta, free_theta, 1e-6);
    }
  }
}

// The same selection through a dense formulation: the Cholesky factor of the
// tabular relationship matrix instead of the pedigree's factor and inbreeding.
double dense_optimum(const Pedigree& p, double nx, double limit_c) {
  auto a = filesocp_testing::tabular(p);
  const int n = p.count();
  std::vector<std::vector<double>> l(static_cast<size_t>(n) + 1, std::vector<double>(static_cast<size_t>(n) + 1, 0.0));
  for (int j = 1; j <= n; ++j) {
    double d = a[j][j];
    for (int k = 1; k < j; ++k) d -= l[j][k] * l[j][k];
    l[j][j] = std::sqrt(d);
    for (int i = j + 1; i <= n; ++i) {
      double v = a[i][j];
      for (int k = 1; k < j; ++k) v -= l[i][k] * l[j][k];
      l[i][j] = v / l[j][j];
    }
  }
  std::vector<int> cand;
  for (int i = 1; i <= n; ++i)
    if (p.max[i] > 0) cand.push_back(i);
  const int nc = static_cast<int>(cand.size());
  cone::Problem P;
  P.n = nc;
  std::vector<cone::Triplet> eq, g;
  P.h.assign(static_cast<size_t>(2 * nc + 1 + n), 0.0);
  for (int k = 0; k < nc; ++k) {
    P.c.push_back(-p.ebv[cand[k]] / nx);
    eq.push_back({0, k, 1.0});
    g.push_back({k, k, 1.0});
    P.h[k] = static_cast<double>(p.max[cand[k]]);
    g.push_back({nc + k, k, -1.0});
    for (int r = 1; r <= n; ++r)  // (L' x)_r = sum over candidates of L(cand, r) x
      if (l[cand[k]][r] != 0.0) g.push_back({2 * nc + r, k, -l[cand[k]][r]});
  }
  P.h[2 * nc] = nx * std::sqrt(2.0 * limit_c);
  P.b = {nx};
  P.A = cone::from_triplets(1, nc, eq);
  P.G = cone::from_triplets(2 * nc + 1 + n, nc, g);
  P.l = 2 * nc;
  P.soc = {1 + n};
  cone::Result r = cone::solve(P);
  EXPECT_EQ(r.status, cone::Status::kOptimal) << r.log;
  return r.primal_objective;
}

TEST(Filesocp, ObjectiveMatchesADenseFormulation) {
  for (unsigned seed : {11u, 13u, 14u}) {
    SCOPED_TRACE(seed);
    Pedigree p = filesocp_testing::simulate(120, 40, seed);
    const std::string limit = "4.00000000000000";  // C = 0.125
    testing_support::TempDir dir;
    Outcome o = run_chain(dir, text(p), limit, 20);
    ASSERT_EQ(o.status, 0) << o.info;
    std::string key = "\nprimal objective = ";
    const double chain = std::stod(o.info.substr(o.info.find(key) + key.size()));
    const double dense = dense_optimum(p, 20.0, 0.125);
    EXPECT_NEAR(chain, dense, 1e-8 * std::abs(dense));
    // The working set, which the programs keep for larger problems, agrees too.
    const filesocp::Formulation f = filesocp_testing::formulate(p, 20, 0.125);
    bool solved = false;
    const cone::Result ws =
        cone::solve_working_set(f.problem, *cone::recognise(f.problem), cone::Settings{}, {}, solved);
    ASSERT_TRUE(solved) << ws.log;
    EXPECT_NEAR(ws.primal_objective, dense, 1e-8 * std::abs(dense));
  }
}

// The centrality correctors change the path, never the optimum: with and
// without them the engine reaches the same verified objective.
TEST(Filesocp, CentralityCorrectorsKeepTheOptimum) {
  for (unsigned seed : {3u, 17u}) {
    SCOPED_TRACE(seed);
    Pedigree p = filesocp_testing::simulate(800, 250, seed);
    const filesocp::Formulation f = filesocp_testing::formulate(p, 50, 0.02);
    cone::Settings plain;
    plain.centrality_correctors = 0;
    const cone::Result a = cone::solve(f.problem, plain);
    const cone::Result b = cone::solve(f.problem);
    ASSERT_EQ(a.status, cone::Status::kOptimal) << a.message;
    ASSERT_EQ(b.status, cone::Status::kOptimal) << b.message;
    EXPECT_NEAR(a.primal_objective, b.primal_objective, 1e-8 * std::abs(a.primal_objective));
  }
}

}  // namespace
