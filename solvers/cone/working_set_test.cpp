#include "cone/working_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cone/reduced.h"

namespace {

using cone::Problem;
using cone::Triplet;

// Bounded x1, x2 in [0, 1]; g = x1 + 2 x2 through the row g - x1 - 2 x2 = 0;
// the cone (1.5, g) keeps g <= 1.5; minimise -x1 - 3 x2.
// Optimum: x2 = 0.75, x1 = 0 (x2 pays 1.5 a unit of g, x1 one): -2.25.
Problem base() {
  Problem P;
  P.n = 3;
  P.c = {-1, -3, 0};
  P.A = cone::from_triplets(1, 3, {{0, 2, 1}, {0, 0, -1}, {0, 1, -2}});
  P.b = {0};
  P.G = cone::from_triplets(6, 3, {{0, 0, -1}, {1, 0, 1}, {2, 1, -1}, {3, 1, 1}, {5, 2, -1}});
  P.h = {0, 1, 0, 1, 1.5, 0};
  P.l = 4;
  P.soc = {2};
  return P;
}

TEST(ReducedForm, SettlesAProblemOfItsShape) {
  const Problem P = base();
  std::string why;
  ASSERT_TRUE(cone::recognise(P, &why)) << why;
  cone::WorkingSetSettings ws;
  ws.solve_whole_up_to = 0;  // else a problem this small is solved whole
  const cone::Result r = cone::solve_any(P, {}, ws);
  ASSERT_EQ(r.status, cone::Status::kOptimal) << r.log;
  EXPECT_NE(r.log.find("working set"), std::string::npos);
  EXPECT_EQ(r.log.find("whole problem instead"), std::string::npos) << r.log;
  EXPECT_NEAR(r.primal_objective, -2.25, 1e-8);
  EXPECT_NEAR(r.x[1], 0.75, 1e-7);
  EXPECT_NEAR(r.x[2], 1.5, 1e-7);
}

TEST(ReducedForm, RefusesOtherShapesAndTheyAreSolvedWhole) {
  struct Case {
    const char* name;
    void (*change)(Problem&);
    const char* why;
  };
  const Case cases[] = {
      {"dependent variable in the objective", [](Problem& P) { P.c[2] = 0.5; }, "objective coefficient"},
      {"first cone row not constant",
       [](Problem& P) {
         P.G = cone::from_triplets(6, 3, {{0, 0, -1}, {1, 0, 1}, {2, 1, -1}, {3, 1, 1}, {4, 2, 0.1}, {5, 2, -1}});
       },
       "first row"},
      {"orthant row of two entries",
       [](Problem& P) {
         P.G = cone::from_triplets(6, 3, {{0, 0, -1}, {0, 1, -1}, {1, 0, 1}, {2, 1, -1}, {3, 1, 1}, {5, 2, -1}});
       },
       "simple bound"},
      {"no cone",
       [](Problem& P) {
         P.G = cone::from_triplets(4, 3, {{0, 0, -1}, {1, 0, 1}, {2, 1, -1}, {3, 1, 1}, {3, 2, 0.0}});
         P.h.resize(4);
         P.soc.clear();
       },
       "one second-order cone"},
      {"variable without a lower bound",
       [](Problem& P) {
         P.G = cone::from_triplets(5, 3, {{0, 0, 1}, {1, 1, -1}, {2, 1, 1}, {4, 2, -1}});
         P.h = {1, 0, 1, 1.5, 0};
         P.l = 3;
       },
       "lower bound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Problem P = base();
    c.change(P);
    std::string why;
    EXPECT_FALSE(cone::recognise(P, &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  // A block that is triangular the other way round.
  Problem P = base();
  P.n = 4;
  P.c = {-1, -3, 0, 0};
  P.A = cone::from_triplets(2, 4, {{0, 2, 1}, {1, 2, -1}, {1, 3, 1}, {0, 0, -1}, {1, 1, -2}});
  P.b = {0, 0};
  P.G = cone::from_triplets(6, 4, {{0, 0, -1}, {1, 0, 1}, {2, 1, -1}, {3, 1, 1}, {5, 3, -1}});
  std::string why;
  EXPECT_FALSE(cone::recognise(P, &why));
  EXPECT_NE(why.find("upper triangular"), std::string::npos) << why;
  const cone::Result r = cone::solve_any(P);
  ASSERT_EQ(r.status, cone::Status::kOptimal) << r.log;
  EXPECT_NEAR(r.primal_objective, -2.25 - 0.0, 1e-6);
}

// The log says why the working set was not used, for the wrapper's info file.
TEST(ReducedForm, TheLogSaysWhyTheWorkingSetWasNotUsed) {
  Problem other = base();
  other.c[2] = 0.5;  // a dependent variable in the objective: not the reduced shape
  const cone::Result refused = cone::solve_any(other);
  EXPECT_NE(refused.log.find("working set not used: a dependent variable has an objective coefficient\n"),
            std::string::npos)
      << refused.log;
  const cone::Result small = cone::solve_any(base());
  ASSERT_EQ(small.status, cone::Status::kOptimal) << small.log;
  EXPECT_NE(small.log.find("working set not used: 10 variables, equalities and cone rows are solved whole\n"),
            std::string::npos)
      << small.log;
}

}  // namespace
