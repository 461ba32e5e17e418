/*
 * Checks solve on small programs with known outcomes, under both linear systems, at the iteration
 * limit, without equilibration and on a malformed problem, then the messages of verify_solution
 * and the problem file's round trip and errors. make builds each program from (row, column, value)
 * triplets, with G x + s = h, the first l rows of s in the orthant and the rest in second-order
 * cones of the sizes in soc.
 */
#include "cone/ipm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cone/problem_io.h"
#include "support/temp_dir.h"

namespace {

using cone::Problem;
using cone::Status;

Problem make(int n, std::vector<double> c, std::vector<cone::Triplet> a, std::vector<double> b,
             std::vector<cone::Triplet> g, std::vector<double> h, int l, std::vector<int> soc) {
  Problem P;
  P.n = n;
  P.c = std::move(c);
  P.A = cone::from_triplets(static_cast<int>(b.size()), n, std::move(a));
  P.b = std::move(b);
  P.G = cone::from_triplets(static_cast<int>(h.size()), n, std::move(g));
  P.h = std::move(h);
  P.l = l;
  P.soc = std::move(soc);
  return P;
}

// min x1 + 2 x2, x1 + x2 = 1, x >= 0: x = (1, 0), objective 1.
Problem small_lp() { return make(2, {1, 2}, {{0, 0, 1}, {0, 1, 1}}, {1}, {{0, 0, -1}, {1, 1, -1}}, {0, 0}, 2, {}); }

// min -x1 - x2 with |(x1, x2)| <= 1: x = (1/sqrt2, 1/sqrt2), objective -sqrt2.
Problem small_socp() { return make(2, {-1, -1}, {}, {}, {{1, 0, -1}, {2, 1, -1}}, {1, 0, 0}, 0, {3}); }

struct Case {
  const char* name;
  Problem problem;
  Status status;
  double objective;
};

TEST(ConeSolver, KnownOutcomesOfSmallPrograms) {
  const Case cases[] = {
      {"lp", small_lp(), Status::kOptimal, 1.0},
      {"socp", small_socp(), Status::kOptimal, -std::sqrt(2.0)},
      // A quadratic bound through a rotated cone: min t with t >= x^2 written as
      // |(1 - t, 2x)| <= 1 + t and x = 3: optimum t = 9.
      {"rotated", make(2, {0, 1}, {{0, 0, 1}}, {3}, {{0, 1, -1}, {1, 1, 1}, {2, 0, -2}}, {1, 1, 0}, 0, {3}),
       Status::kOptimal, 9.0},
      // x >= 1 and x <= 0.
      {"primal infeasible", make(1, {1}, {}, {}, {{0, 0, -1}, {1, 0, 1}}, {-1, 0}, 2, {}), Status::kPrimalInfeasible,
       0.0},
      // min -x with x >= 0.
      {"unbounded", make(1, {-1}, {}, {}, {{0, 0, -1}}, {0}, 1, {}), Status::kDualInfeasible, 0.0},
  };
  for (bool dense : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (dense ? " (dense)" : " (sparse)"));
      cone::Settings s;
      s.dense_linear_algebra = dense;
      cone::Result r = cone::solve(c.problem, s);
      EXPECT_EQ(r.status, c.status) << r.message << "\n" << r.log;
      if (c.status == Status::kOptimal) {
        // The dual objective gets ten times the primal's tolerance; for the rotated case 1e-8
        // times (1 + 9) lets the primal objective miss 9 by at most 1e-7.
        EXPECT_NEAR(r.primal_objective, c.objective, 1e-8 * (1 + std::abs(c.objective)));
        EXPECT_NEAR(r.dual_objective, c.objective, 1e-7 * (1 + std::abs(c.objective)));
        EXPECT_EQ(cone::verify_solution(c.problem, r.x, 1e-8), "");
      }
    }
}

// The loop breaks when iter reaches 2, which map_back records as the count; kIterationLimit stays
// because the kept point replaces only kSearchDirection or kOutsideCone outcomes.
TEST(ConeSolver, IterationLimitIsNeverReportedAsOptimal) {
  cone::Settings s;
  s.max_iterations = 2;
  cone::Result r = cone::solve(small_socp(), s);
  EXPECT_EQ(r.status, Status::kIterationLimit);
  EXPECT_EQ(r.iterations, 2);
}

TEST(ConeSolver, SolvesWithoutEquilibrationToo) {
  cone::Settings s;
  s.equilibrate = false;
  cone::Result r = cone::solve(small_lp(), s);
  ASSERT_EQ(r.status, Status::kOptimal);
  EXPECT_NEAR(r.x[0], 1.0, 1e-8);
  EXPECT_NEAR(r.x[1], 0.0, 1e-8);
}

// l = 5 claims more orthant rows than the two rows of G; solve returns kUnknown when check()
// reports a fault.
TEST(ConeSolver, MalformedProblemIsAnUnknownProblem) {
  Problem P = small_lp();
  P.l = 5;
  EXPECT_EQ(cone::solve(P).status, Status::kUnknown);
}

// (0.6, 0.8) has norm 1, on the cone's boundary; (0.8, 0.8) has norm about 1.13; (0.5, 0.4) sums
// to 0.9 instead of 1; (1.5, -0.5) meets the equality but has x2 < 0.
TEST(ConeSolutionCheck, NamesTheViolatedPart) {
  Problem P = small_socp();
  EXPECT_EQ(cone::verify_solution(P, {0.6, 0.8}, 1e-9), "");
  EXPECT_NE(cone::verify_solution(P, {0.8, 0.8}, 1e-9).find("cone"), std::string::npos);
  Problem L = small_lp();
  EXPECT_NE(cone::verify_solution(L, {0.5, 0.4}, 1e-9).find("equality"), std::string::npos);
  EXPECT_NE(cone::verify_solution(L, {1.5, -0.5}, 1e-9).find("bound"), std::string::npos);
}

// 0.1 and 1/3 have no short decimal form, so exact equality after reading back needs every bit of
// each double to be written.
TEST(ConeProblemFile, RoundTripsExactly) {
  testing_support::TempDir dir;
  Problem P = small_socp();
  P.c[0] = 0.1;
  P.h[0] = 1.0 / 3.0;
  cone::write_problem(dir.file("p.txt"), P);
  Problem Q = cone::read_problem(dir.file("p.txt"));
  EXPECT_EQ(Q.c, P.c);
  EXPECT_EQ(Q.h, P.h);
  EXPECT_EQ(Q.G.values, P.G.values);
  EXPECT_EQ(Q.G.rowind, P.G.rowind);
  EXPECT_EQ(Q.soc, P.soc);
}

TEST(ConeProblemFile, ErrorsNameFileAndLine) {
  testing_support::TempDir dir;
  std::string path = dir.write("bad.txt", "cone-program\nn 1 p 0 m 1 l 1 soc 0\nc\nx1\n");
  try {
    cone::read_problem(path);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(path + ", line 4"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("'x1'"), std::string::npos) << e.what();
  }
  EXPECT_THROW(cone::read_problem(dir.file("missing.txt")), std::runtime_error);
}

}  // namespace
