// Operations on the cone K of a conic program: the nonnegative orthant of
// dimension `l` followed by second-order cones. Vectors hold all m rows.
// The Nesterov-Todd scaling W (symmetric, W z = W^-1 s = lambda) is kept in a
// form whose square splits into a diagonal plus two rank-one terms per
// second-order cone, so that the linear systems stay sparse however large a
// cone is:  W_k^2 = eta_k^2 (D_k + u_k u_k' - v_k v_k'),  D_k = diag(d1, 1, ..., 1).
#pragma once
#include <vector>

namespace cone {

struct SocScaling {
  double eta = 1.0;
  std::vector<double> w;  // normalised scaling point, w0^2 - |w1|^2 = 1
  double d1 = 1.0;        // first entry of D
  double u0 = 0.0;        // u = (u0, u1 * w1)
  double u1 = 0.0;
  double v1 = 0.0;  // v = (0, v1 * w1)
};

class Cones {
 public:
  Cones(int l, std::vector<int> soc);

  int l() const { return l_; }
  const std::vector<int>& soc() const { return soc_; }
  const std::vector<int>& soc_start() const { return start_; }
  int dimension() const { return m_; }
  // Degree of the cone: l plus one per second-order cone.
  int degree() const { return l_ + static_cast<int>(soc_.size()); }

  // Least "eigenvalue": min over orthant entries and s0 - |s1| of each cone.
  double min_eigenvalue(const std::vector<double>& s) const;
  // s += a * e (e the identity of the cone)
  void add_identity(std::vector<double>& s, double a) const;

  // Computes the scaling of the interior pair (s, z) and lambda = W z.
  // Returns false when a point is not strictly inside its cone.
  bool update_scaling(const std::vector<double>& s, const std::vector<double>& z, std::vector<double>& lambda);
  // out = W v, out = W^-1 v (W symmetric).
  void apply_w(const std::vector<double>& v, std::vector<double>& out) const;
  void apply_w_inverse(const std::vector<double>& v, std::vector<double>& out) const;
  // The orthant part of W^2 (diagonal).
  const std::vector<double>& lp_w2() const { return lp_w2_; }
  const std::vector<SocScaling>& soc_scaling() const { return scal_; }

  // Jordan product out = u o v, and out = u \ v (the x with u o x = v).
  void product(const std::vector<double>& u, const std::vector<double>& v, std::vector<double>& out) const;
  void divide(const std::vector<double>& u, const std::vector<double>& v, std::vector<double>& out) const;
  // Largest step a in [0, cap] with s + a ds in the cone (closed).
  double max_step(const std::vector<double>& s, const std::vector<double>& ds, double cap) const;

 private:
  int l_;
  std::vector<int> soc_;
  std::vector<int> start_;
  int m_;
  std::vector<double> lp_w_;
  std::vector<double> lp_w2_;
  std::vector<SocScaling> scal_;
};

}  // namespace cone
