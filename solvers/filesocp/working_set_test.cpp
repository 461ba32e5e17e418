// The cone engine's working-set method on the selection problem as filesocp
// formulates it: the same answers as the whole sparse solve, duals that hold
// on the whole problem, and the relationship matrix behind its operators.
#include "cone/working_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cone/ipm.h"
#include "cone/reduced.h"
#include "filesocp/formulation.h"
#include "filesocp/test_pedigree.h"

namespace {

using filesocp_testing::Pedigree;

using filesocp_testing::formulate;

// c + A'y + G'z = 0 and z in the dual cone, relative to the size of c.
void expect_dual_feasible(const cone::Problem& P, const cone::Result& r) {
  // Starts from c and adds A'y and G'z, so res is the dual residual that must vanish.
  std::vector<double> res = P.c;
  P.A.multiply_transpose_add(r.y, res);
  P.G.multiply_transpose_add(r.z, res);
  double worst = 0.0, cmax = 0.0;
  for (double v : res) worst = std::max(worst, std::abs(v));
  for (double v : P.c) cmax = std::max(cmax, std::abs(v));
  // The bound grows with the largest |c_i|, so large values are judged relative to their own size.
  EXPECT_LT(worst, 1e-6 * (1.0 + cmax));
  for (int i = 0; i < P.l; ++i) EXPECT_GE(r.z[i], 0.0) << "orthant row " << i;
  // Rows 0..l-1 are the orthant; row l is the cone's head, and the norm of the rows after it may
  // exceed the head only by a relative 1e-9.
  double tail = 0.0;
  for (int i = P.l + 1; i < P.m(); ++i) tail += r.z[i] * r.z[i];
  EXPECT_LE(std::sqrt(tail), r.z[P.l] * (1.0 + 1e-9));
}

TEST(WorkingSet, OperatorsCarryTheCandidatesRelationshipMatrix) {
  Pedigree p = filesocp_testing::simulate(90, 25, 5);
  const filesocp::Formulation f = formulate(p, 10, 0.05);
  std::string why;
  auto form = cone::recognise(f.problem, &why);
  ASSERT_TRUE(form) << why;
  // The operators are as wide as the share variables, one per candidate.
  ASSERT_EQ(form->nx, static_cast<int>(f.candidates.size()));
  const auto a = filesocp_testing::tabular(p);
  std::vector<double> unit(static_cast<size_t>(form->nx), 0.0), cu, qu;
  // Applying C and then C' to each unit vector gives one column of C'C, which must match the
  // tabular relationship between the two candidates' records.
  for (int j = 0; j < form->nx; ++j) {
    unit[j] = 1.0;
    form->apply_c(unit, cu);
    form->apply_ct(cu, qu);
    unit[j] = 0.0;
    for (int k = 0; k < form->nx; ++k) EXPECT_NEAR(qu[k], a[f.candidates[k]][f.candidates[j]], 1e-12) << j << ", " << k;
  }
}

TEST(WorkingSet, SettlesSelectionsAsTheWholeSolveDoes) {
  struct Variant {
    const char* name;
    cone::WorkingSetSettings ws;
  };
  // With a first set of 2 and at most 3 added per round, the method needs many rounds to reach its
  // answer.
  cone::WorkingSetSettings tiny;  // many rounds, and a first set that misses the limit
  tiny.first_set = 2;
  tiny.max_added = 3;
  const Variant variants[] = {{"defaults", {}}, {"small steps", tiny}};
  for (unsigned seed : {1u, 2u, 7u}) {
    Pedigree p = filesocp_testing::simulate(300, 80, seed);
    // For seed 2, nine of the 80 candidates get a minimum of 1, so lower bounds are also tested.
    if (seed == 2)
      for (int i = p.count() - 79; i <= p.count(); i += 9) p.min[i] = 1;
    // From a limit no selection meets to one that does not bind.
    for (double c : {0.02, 0.06, 0.09, 0.5}) {
      const filesocp::Formulation f = formulate(p, 20, c);
      const cone::Result whole = cone::solve(f.problem);
      auto form = cone::recognise(f.problem);
      ASSERT_TRUE(form);
      for (const Variant& v : variants) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", C " << c << ", " << v.name);
        bool solved = false;
        // solved must come back true: this test expects the working set to settle each case
        // itself.
        const cone::Result r = cone::solve_working_set(f.problem, *form, cone::Settings{}, v.ws, solved);
        ASSERT_TRUE(solved) << r.log;
        ASSERT_EQ(r.status, whole.status) << r.log << whole.message;
        // An infeasible limit only needs the same status; values are compared for optima alone.
        if (r.status != cone::Status::kOptimal) continue;
        EXPECT_NEAR(r.primal_objective, whole.primal_objective, 1e-9 * std::abs(whole.primal_objective));
        EXPECT_EQ(cone::verify_solution(f.problem, r.x, 1e-8), "");
        expect_dual_feasible(f.problem, r);
        // A duality gap within a relative 1e-7 confirms that the duals belong to this primal
        // solution.
        EXPECT_NEAR(r.dual_objective, r.primal_objective, 1e-7 * std::abs(r.primal_objective));
      }
    }
  }
}

TEST(WorkingSet, HandsOverToTheWholeSolveWhenTheSetOutgrowsItsLimit) {
  Pedigree p = filesocp_testing::simulate(300, 80, 3);
  const filesocp::Formulation f = formulate(p, 20, 0.06);
  cone::WorkingSetSettings ws;
  // A set capped at 4 and no whole solve for small sets make solve_any leave the working set, and
  // its log must say so.
  ws.max_set = 4;
  ws.solve_whole_up_to = 0;
  const cone::Result r = cone::solve_any(f.problem, cone::Settings{}, ws);
  const cone::Result whole = cone::solve(f.problem);
  ASSERT_EQ(r.status, cone::Status::kOptimal) << r.log;
  EXPECT_NE(r.log.find("solving the whole problem instead"), std::string::npos) << r.log;
  // The tolerance is tight because the answer then comes from the whole solve.
  EXPECT_NEAR(r.primal_objective, whole.primal_objective, 1e-12 * std::abs(whole.primal_objective));
}

}  // namespace
