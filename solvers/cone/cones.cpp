/*
 * Implements the cone algebra an interior-point method needs on an orthant followed by
 * second-order cones: the Nesterov-Todd scaling and its inverse, the Jordan product and division,
 * the least eigenvalue, and the step to the boundary. Every method walks a vector as l orthant
 * entries followed by each cone's block at start_[k], whose first entry is the head and the rest
 * the tail. update_scaling is the only non-const method. It refreshes lp_w_, lp_w2_ and scal_,
 * which apply_w, apply_w_inverse and the accessors then read, so it must run on the current (s, z)
 * before they are used.
 */
#include "cone/cones.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cone {
namespace {

// Dot product of the tails only, entries 1 to q-1, skipping the head; it is 0 when q is 1.
double tail_dot(const double* a, const double* b, int q) {
  double sum = 0.0;
  for (int i = 1; i < q; ++i) sum += a[i] * b[i];
  return sum;
}

}  // namespace

// Lays the cones out after the orthant: with l = 2 and soc = {3, 4}, start_ is {2, 5} and m_ is 9.
// The initial scaling is what update_scaling gives for w = e: w0 = 1 makes big 1, so d1 = 0.5, u0
// = sqrt(0.5), u1 = 2 / u0 and v1 = sqrt(6), with eta left at 1.
Cones::Cones(int l, std::vector<int> soc) : l_(l), soc_(std::move(soc)), m_(l) {
  for (int q : soc_) {
    start_.push_back(m_);
    m_ += q;
  }
  lp_w_.assign(static_cast<size_t>(l_), 1.0);
  lp_w2_.assign(static_cast<size_t>(l_), 1.0);
  scal_.resize(soc_.size());
  for (size_t k = 0; k < soc_.size(); ++k) {
    scal_[k].w.assign(static_cast<size_t>(soc_[k]), 0.0);
    scal_[k].w[0] = 1.0;
    scal_[k].d1 = 0.5;
    scal_[k].u0 = std::sqrt(0.5);
    scal_[k].u1 = 2.0 / scal_[k].u0;
    scal_[k].v1 = std::sqrt(6.0);
  }
}

// Returns +infinity when there are neither orthant entries nor cones; a negative result means s
// lies outside the cone.
double Cones::min_eigenvalue(const std::vector<double>& s) const {
  double least = std::numeric_limits<double>::infinity();
  for (int i = 0; i < l_; ++i) least = std::min(least, s[i]);
  for (size_t k = 0; k < soc_.size(); ++k) {
    const double* x = s.data() + start_[k];
    least = std::min(least, x[0] - std::sqrt(tail_dot(x, x, soc_[k])));
  }
  return least;
}

void Cones::add_identity(std::vector<double>& s, double a) const {
  for (int i = 0; i < l_; ++i) s[i] += a;
  // The identity of a second-order cone is (1, 0, ..., 0), so only each block's head moves.
  for (int st : start_) s[st] += a;
}

bool Cones::update_scaling(const std::vector<double>& s, const std::vector<double>& z, std::vector<double>& lambda) {
  lambda.resize(static_cast<size_t>(m_));
  for (int i = 0; i < l_; ++i) {
    // Written as !(x > 0) so that NaN entries fail too. On a false return, lambda and the scaling
    // of the earlier entries and cones have already been overwritten.
    if (!(s[i] > 0.0) || !(z[i] > 0.0)) return false;
    lp_w2_[i] = s[i] / z[i];
    lp_w_[i] = std::sqrt(lp_w2_[i]);
    lambda[i] = std::sqrt(s[i] * z[i]);
  }
  for (size_t k = 0; k < soc_.size(); ++k) {
    const int q = soc_[k];
    const double* sk = s.data() + start_[k];
    const double* zk = z.data() + start_[k];
    // (x0 - |x1|)(x0 + |x1|) avoids the cancellation of x0^2 - |x1|^2 near the boundary.
    double s1 = std::sqrt(tail_dot(sk, sk, q)), z1 = std::sqrt(tail_dot(zk, zk, q));
    double sres = (sk[0] - s1) * (sk[0] + s1), zres = (zk[0] - z1) * (zk[0] + z1);
    // The head-minus-norm test rejects a point with a negative head, whose product of the two
    // factors would still be positive.
    if (!(sk[0] - s1 > 0.0) || !(zk[0] - z1 > 0.0) || !(sres > 0.0) || !(zres > 0.0)) return false;
    double snorm = std::sqrt(sres), znorm = std::sqrt(zres);
    // dot is the Euclidean product of the normalised points s/snorm and z/znorm, which is at least
    // 1 for interior points, so gamma is at least 1.
    double dot = sk[0] * zk[0] / (snorm * znorm) + tail_dot(sk, zk, q) / (snorm * znorm);
    // Example: s = (2, 1) and z = (2, -1) give snorm = znorm = sqrt(3), dot = 1, gamma = 1, w =
    // (2/sqrt(3), 1/sqrt(3)), eta = 1, and lambda = W z = (sqrt(3), 0).
    double gamma = std::sqrt((1.0 + dot) / 2.0);
    SocScaling& sc = scal_[k];
    sc.eta = std::sqrt(snorm / znorm);
    double w1sq = 0.0;
    for (int i = 1; i < q; ++i) {
      sc.w[i] = (sk[i] / snorm - zk[i] / znorm) / (2.0 * gamma);
      w1sq += sc.w[i] * sc.w[i];
    }
    // w0 from the normalisation keeps w on the hyperboloid exactly.
    sc.w[0] = std::sqrt(1.0 + w1sq);
    const double w0 = sc.w[0];
    // big = w0^2 + |w1|^2, which is at least 1, so the roots and divisions below are defined; the
    // four values are the factors of the split form of W^2.
    const double big = 2.0 * w0 * w0 - 1.0;
    sc.d1 = 0.5 * big;
    sc.u0 = std::sqrt(0.5 * big);
    sc.u1 = 2.0 * w0 / sc.u0;
    sc.v1 = std::sqrt((4.0 * w0 * w0 + 2.0) / big);
  }
  // lambda is rebuilt as W z in a temporary and swapped in. On the orthant this equals the sqrt(s
  // z) written above.
  std::vector<double> lam(static_cast<size_t>(m_));
  apply_w(z, lam);
  lambda.swap(lam);
  return true;
}

void Cones::apply_w(const std::vector<double>& v, std::vector<double>& out) const {
  out.resize(static_cast<size_t>(m_));
  for (int i = 0; i < l_; ++i) out[i] = lp_w_[i] * v[i];
  for (size_t k = 0; k < soc_.size(); ++k) {
    const int q = soc_[k];
    const SocScaling& sc = scal_[k];
    const double* vk = v.data() + start_[k];
    double* ok = out.data() + start_[k];
    const double w0 = sc.w[0];
    double w1v1 = tail_dot(sc.w.data(), vk, q);
    // W v = eta (w0 v0 + w1'v1, v1 + (v0 + w1'v1 / (1 + w0)) w1), computed in O(q) without forming
    // W.
    double factor = vk[0] + w1v1 / (1.0 + w0);
    ok[0] = sc.eta * (w0 * vk[0] + w1v1);
    for (int i = 1; i < q; ++i) ok[i] = sc.eta * (vk[i] + factor * sc.w[i]);
  }
}

void Cones::apply_w_inverse(const std::vector<double>& v, std::vector<double>& out) const {
  // W^-1 = J Wbar J / eta, with J = diag(1, -I).
  out.resize(static_cast<size_t>(m_));
  for (int i = 0; i < l_; ++i) out[i] = v[i] / lp_w_[i];
  for (size_t k = 0; k < soc_.size(); ++k) {
    const int q = soc_[k];
    const SocScaling& sc = scal_[k];
    const double* vk = v.data() + start_[k];
    double* ok = out.data() + start_[k];
    const double w0 = sc.w[0];
    // The same arithmetic as apply_w, with the tail of v negated on the way in and the tail of the
    // result negated on the way out.
    double w1v1 = -tail_dot(sc.w.data(), vk, q);
    double factor = vk[0] + w1v1 / (1.0 + w0);
    ok[0] = (w0 * vk[0] + w1v1) / sc.eta;
    for (int i = 1; i < q; ++i) ok[i] = -(-vk[i] + factor * sc.w[i]) / sc.eta;
  }
}

void Cones::product(const std::vector<double>& u, const std::vector<double>& v, std::vector<double>& out) const {
  out.resize(static_cast<size_t>(m_));
  for (int i = 0; i < l_; ++i) out[i] = u[i] * v[i];
  for (size_t k = 0; k < soc_.size(); ++k) {
    const int q = soc_[k];
    const double* uk = u.data() + start_[k];
    const double* vk = v.data() + start_[k];
    double* ok = out.data() + start_[k];
    // u o v = (u'v, u0 v1 + v0 u1). ok[0] is written last so that uk[0] and vk[0] stay intact for
    // the tail loop when out is the same vector as u or v.
    double first = uk[0] * vk[0] + tail_dot(uk, vk, q);
    for (int i = 1; i < q; ++i) ok[i] = uk[0] * vk[i] + vk[0] * uk[i];
    ok[0] = first;
  }
}

void Cones::divide(const std::vector<double>& u, const std::vector<double>& v, std::vector<double>& out) const {
  out.resize(static_cast<size_t>(m_));
  for (int i = 0; i < l_; ++i) out[i] = v[i] / u[i];
  for (size_t k = 0; k < soc_.size(); ++k) {
    const int q = soc_[k];
    const double* uk = u.data() + start_[k];
    const double* vk = v.data() + start_[k];
    double* ok = out.data() + start_[k];
    double u1 = std::sqrt(tail_dot(uk, uk, q));
    // Inverts u's arrow matrix: x0 = (u0 v0 - u1'v1) / (u0^2 - |u1|^2), then x1 = (v1 - x0 u1) /
    // u0. Example: u = (2, 1) and v = (3, 0) give det 3, x0 = 2 and x1 = -1, and u o x = (3, 0). u
    // needs a nonzero head and determinant, just as the orthant needs each u[i] nonzero.
    double det = (uk[0] - u1) * (uk[0] + u1);
    double x0 = (uk[0] * vk[0] - tail_dot(uk, vk, q)) / det;
    for (int i = 1; i < q; ++i) ok[i] = (vk[i] - x0 * uk[i]) / uk[0];
    ok[0] = x0;
  }
}

double Cones::max_step(const std::vector<double>& s, const std::vector<double>& ds, double cap) const {
  double alpha = cap;
  // Only decreasing entries limit the step; each one stops where s[i] + a ds[i] reaches 0.
  for (int i = 0; i < l_; ++i)
    if (ds[i] < 0.0) alpha = std::min(alpha, -s[i] / ds[i]);
  for (size_t k = 0; k < soc_.size(); ++k) {
    const int q = soc_[k];
    const double* sk = s.data() + start_[k];
    const double* dk = ds.data() + start_[k];
    // Boost the point to the cone's axis and read the step off the image of
    // the direction: no difference of squares, so it stays exact near the boundary.
    double s1 = std::sqrt(tail_dot(sk, sk, q));
    double nu2 = (sk[0] - s1) * (sk[0] + s1);
    // A point that is not strictly inside, or that holds NaN entries, allows no step.
    if (!(nu2 > 0.0)) return 0.0;
    double nu = std::sqrt(nu2);
    double l0 = sk[0] / nu;
    double rho0 = (l0 * dk[0] - tail_dot(sk, dk, q) / nu) / nu;
    double coef = (rho0 + dk[0] / nu) / (1.0 + l0);
    double rho1 = 0.0;
    for (int i = 1; i < q; ++i) {
      double r = dk[i] / nu - coef * sk[i] / nu;
      rho1 += r * r;
    }
    // s + a ds stays in the cone exactly when 1 + a rho0 >= a |rho1|, so the limit is 1 / (|rho1|
    // - rho0) when that is positive, and there is none otherwise. Example: s = (2, 0) and ds =
    // (-1, 0) give nu = 2, rho0 = -0.5 and rho1 = 0, so grow is 0.5 and the step is 2, reaching
    // (0, 0).
    double grow = std::sqrt(rho1) - rho0;
    if (grow > 0.0) alpha = std::min(alpha, 1.0 / grow);
  }
  // The clamp returns 0 instead of a negative ratio when an orthant entry of s is already
  // negative.
  return std::max(alpha, 0.0);
}

}  // namespace cone
