// The Newton systems of the interior-point method,
//   [ 0  A'  G'   ] [dx]   [rx]
//   [ A  0   0    ] [dy] = [ry]
//   [ G  0  -W'W  ] [dz]   [rz]
// kept sparse: each second-order cone block -W'W is expanded with two extra
// unknowns (see cones.h), the matrix is ordered and analysed once, factored
// once per iteration with static and dynamic regularisation, and every solve
// is refined against the system itself: the residual of the z rows is taken
// with W'W applied exactly, since a small residual of the expanded rows can
// hide a large one once the extra unknowns are eliminated.
#pragma once
#include <string>
#include <vector>

#include "cone/cones.h"
#include "cone/ldl.h"
#include "cone/linear_system.h"
#include "cone/problem.h"

namespace cone {

struct KktSettings {
  double static_reg = 1e-9;
  double dynamic_eps = 1e-13;
  double dynamic_delta = 2e-7;
  int refine_steps = 8;
};

class Kkt : public LinearSystem {
 public:
  Kkt(const Problem& problem, const Cones& cones, KktSettings settings = {});
  bool analysed() const override { return ok_; }
  bool factor(const Cones& cones) override;
  double solve(const std::vector<double>& rx, const std::vector<double>& ry, const std::vector<double>& rz,
               std::vector<double>& dx, std::vector<double>& dy, std::vector<double>& dz) override;
  std::string summary() const override;
  long factor_nonzeros() const { return ldl_.factor_nonzeros(); }
  int size() const { return size_; }
  const char* ordering() const { return ldl_.ordering(); }
  long refinement_steps() const { return refinements_; }

 private:
  // Residual of the unexpanded system for the solution held in sol_.
  double residual(const std::vector<double>& rx, const std::vector<double>& ry, const std::vector<double>& rz);

  KktSettings set_;
  const Problem& problem_;
  const Cones* cones_ = nullptr;
  int n_, p_, m_, l_, size_ = 0;
  std::vector<int> zindex_;                  // cone row -> unknown
  std::vector<int> socbase_;                 // first unknown of each cone block
  std::vector<int> colptr_, rowind_, slot_;  // full pattern; slot = id of the upper entry
  std::vector<int> diagpos_;                 // position of each diagonal entry
  std::vector<double> upper_;                // values by id
  std::vector<double> full_;                 // unregularised values in the full pattern
  std::vector<double> reg_;                  // regularised values handed to the factorisation
  std::vector<signed char> sign_;
  // ids of the entries that change with the scaling
  int lp_diag_id_ = 0;
  std::vector<int> soc_first_id_;
  LdlFactor ldl_;
  bool ok_ = false;
  long refinements_ = 0;
  std::vector<double> rhs_, sol_, res_, corr_;
  std::vector<double> vx_, vy_, vz_, ex_, ey_, ez_;
};

}  // namespace cone
