// Primal-dual interior-point method for the relaxation on its working set W,
// with the fixed-in candidates as constants. A start outside the limit is
// first moved inside it by lowering the coancestry alone; only when the
// working set cannot meet the limit does the method keep an elastic slack t
// on the constraint, so that every start is strictly feasible.
#include <algorithm>
#include <cmath>

#include "quorv/relaxation.h"

namespace quorv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// How far inside the (scaled) limit a start must lie.
constexpr double kInside = 1e-3;

// The scaled problem on the working set: maximise v'x subject to
// x'Qx + 2r'x + s0 <= t (t = 0 unless elastic), sum x = m, 0 <= x <= 1.
// The constraint is scaled by 1/limit, the values centred and scaled by 1/sd.
struct Scaled {
  Eigen::MatrixXd Q;
  Eigen::VectorXd r, v;
  double s0 = -1.0;
  double m = 0;
  double big = 0;  // price of the elastic slack
  double qval(const Eigen::VectorXd& x) const { return x.dot(Q * x) + 2.0 * r.dot(x) + s0; }
};

// The iterate: primal (x, t), multipliers of the limit (lam), of the bounds
// (al, au), of the slack (tau) and of the sum (nu).
struct Point {
  Eigen::VectorXd x, al, au;
  double t = 0, lam = 1, tau = 0, nu = 0;
};

class InteriorPoint {
 public:
  InteriorPoint(Scaled s, bool elastic) : s_(std::move(s)), elastic_(elastic), k_(static_cast<int>(s_.v.size())) {}

  // The residual norm at a point, with the constraint's gradient gxx and
  // value qxx given (the line search updates them along the step).
  double residual(const Point& z, const Eigen::VectorXd& gxx, double qxx, double tb) const {
    Eigen::VectorXd rdx = -s_.v + z.lam * gxx - z.al + z.au + Eigen::VectorXd::Constant(k_, z.nu);
    const double rdt = elastic_ ? s_.big - z.lam - z.tau : 0.0;
    const double f0 = qxx - z.t;
    double rc = std::pow(z.lam * (-f0) - 1.0 / tb, 2);
    rc += (z.al.cwiseProduct(z.x).array() - 1.0 / tb).square().sum();
    rc += (z.au.cwiseProduct((1.0 - z.x.array()).matrix()).array() - 1.0 / tb).square().sum();
    if (elastic_) rc += std::pow(z.tau * z.t - 1.0 / tb, 2);
    const double rp = z.x.sum() - s_.m;
    return std::sqrt(rdx.squaredNorm() + rdt * rdt + rc + rp * rp);
  }

  // The Newton direction of the centred system; false when it cannot be
  // factored.
  bool direction(const Point& z, const Eigen::VectorXd& gx, double f0, double rp, double tb, Point& dz) const {
    const Eigen::ArrayXd one_x = 1.0 - z.x.array();
    const double w = z.lam / (-f0);
    // Newton system on (x, t).
    Eigen::MatrixXd H(k_ + 1, k_ + 1);
    H.topLeftCorner(k_, k_) = (2.0 * z.lam) * s_.Q;
    H.topLeftCorner(k_, k_).noalias() += w * gx * gx.transpose();
    H.topLeftCorner(k_, k_).diagonal().array() += z.al.array() / z.x.array() + z.au.array() / one_x;
    H.block(0, k_, k_, 1) = (elastic_ ? -w : 0.0) * gx;
    H.block(k_, 0, 1, k_) = (elastic_ ? -w : 0.0) * gx.transpose();
    H(k_, k_) = elastic_ ? w + z.tau / z.t : 1.0;
    Eigen::VectorXd rt(k_ + 1);
    rt.head(k_) = -s_.v + (1.0 / (tb * (-f0))) * gx - (1.0 / tb) * z.x.cwiseInverse() +
                  (1.0 / tb) * one_x.inverse().matrix() + Eigen::VectorXd::Constant(k_, z.nu);
    rt[k_] = elastic_ ? s_.big - 1.0 / (tb * (-f0)) - 1.0 / (tb * z.t) : 0.0;
    Eigen::LLT<Eigen::MatrixXd> llt(H);
    if (llt.info() != Eigen::Success) return false;
    Eigen::VectorXd e = Eigen::VectorXd::Zero(k_ + 1);
    e.head(k_).setOnes();
    Eigen::VectorXd h1 = llt.solve(e), h2 = llt.solve(-rt);
    dz.nu = (e.dot(h2) + rp) / e.dot(h1);
    Eigen::VectorXd step = h2 - dz.nu * h1;
    dz.x = step.head(k_);
    dz.t = step[k_];
    dz.lam = w * (gx.dot(dz.x) - dz.t) - z.lam + 1.0 / (tb * (-f0));
    dz.al = (-(z.al.array() / z.x.array()) * dz.x.array() - z.al.array() + 1.0 / (tb * z.x.array())).matrix();
    dz.au = ((z.au.array() / one_x) * dz.x.array() - z.au.array() + 1.0 / (tb * one_x)).matrix();
    dz.tau = elastic_ ? -(z.tau / z.t) * dz.t - z.tau + 1.0 / (tb * z.t) : 0.0;
    return true;
  }

  // The step length: inside the bounds and the constraint, then
  // backtracking on the residual. Negative when no step stays inside.
  double step_length(const Point& z, const Point& dz, const Eigen::VectorXd& gx, double f0, double tb) const {
    double smax = 1.0;
    if (dz.lam < 0) smax = std::min(smax, -z.lam / dz.lam);
    if (dz.tau < 0) smax = std::min(smax, -z.tau / dz.tau);
    if (dz.t < 0) smax = std::min(smax, -z.t / dz.t);
    for (int a = 0; a < k_; ++a) {
      if (dz.al[a] < 0) smax = std::min(smax, -z.al[a] / dz.al[a]);
      if (dz.au[a] < 0) smax = std::min(smax, -z.au[a] / dz.au[a]);
      if (dz.x[a] < 0) smax = std::min(smax, -z.x[a] / dz.x[a]);
      if (dz.x[a] > 0) smax = std::min(smax, (1.0 - z.x[a]) / dz.x[a]);
    }
    double s = 0.99 * smax;
    // The constraint along the step is a quadratic in the step length.
    const Eigen::VectorXd qdx = s_.Q * dz.x;
    const double q_now = f0 + z.t, q_lin = gx.dot(dz.x), q_quad = dz.x.dot(qdx);
    auto q_at = [&](double step) { return q_now + step * q_lin + step * step * q_quad; };
    auto inside = [&](double step) {
      Eigen::VectorXd xn = z.x + step * dz.x;
      double tn = z.t + step * dz.t;
      return xn.minCoeff() > 0 && xn.maxCoeff() < 1 && (tn > 0 || !elastic_) && q_at(step) - tn < 0;
    };
    int guard = 0;
    while (!inside(s) && guard++ < 100) s *= 0.8;
    if (guard >= 100) return -1;
    const double norm0 = residual(z, gx, q_now, tb);
    for (guard = 0; guard < 60; ++guard) {
      const Point trial = moved(z, dz, s);
      if (residual(trial, gx + (2.0 * s) * qdx, q_at(s), tb) <= (1.0 - 0.01 * s) * norm0) break;
      s *= 0.8;
    }
    return s;
  }

  static Point moved(const Point& z, const Point& dz, double s) {
    Point out;
    out.x = z.x + s * dz.x;
    out.al = z.al + s * dz.al;
    out.au = z.au + s * dz.au;
    out.t = z.t + s * dz.t;
    out.lam = z.lam + s * dz.lam;
    out.tau = z.tau + s * dz.tau;
    out.nu = z.nu + s * dz.nu;
    return out;
  }

  const Scaled& scaled() const { return s_; }
  bool elastic() const { return elastic_; }
  int size() const { return k_; }

 private:
  Scaled s_;
  bool elastic_;
  int k_;
};

// Minimises the constraint alone (no values; the slack t priced at 1) from
// y, stopping at the first point strictly inside the limit. False when none
// is found: the relaxation may have no such point at this node.
bool feasible_start(const Scaled& sc, Point& y) {
  Scaled lower = sc;
  lower.v.setZero();
  lower.big = 1.0;
  const int k = static_cast<int>(sc.v.size());
  y.t = std::max(sc.qval(y.x), 0.0) + 1.0;
  y.tau = 1.0;
  y.lam = 1.0;
  y.nu = 0.0;
  const InteriorPoint ipm(std::move(lower), true);
  const double mineq = 2.0 * k + 2.0;
  for (int iteration = 0; iteration < 100; ++iteration) {
    const double q = sc.qval(y.x);
    // Deep enough, or as deep as the working set allows (the slack is gone).
    if (q <= -kInside || (q < 0 && y.t < 1e-9)) return true;
    const double f0 = q - y.t;
    const double eta = y.lam * (-f0) + y.al.dot(y.x) + y.au.dot((1.0 - y.x.array()).matrix()) + y.tau * y.t;
    const double rp = y.x.sum() - sc.m;
    const Eigen::VectorXd gx = 2.0 * (sc.Q * y.x + sc.r);
    const double tb = 2.5 * mineq / eta;
    Point dy;
    if (!ipm.direction(y, gx, f0, rp, tb, dy)) return false;
    const double step = ipm.step_length(y, dy, gx, f0, tb);
    if (step < 1e-14) return false;
    y = InteriorPoint::moved(y, dy, step);
  }
  return sc.qval(y.x) < 0;
}

}  // namespace

bool Relaxation::inner_solve(const Fixing& fix, const std::vector<int>& work, Eigen::VectorXd& x_full,
                             double& lambda_out, const std::function<bool(double)>& enough, double& early_bound) const {
  const int n = p_.n();
  const int k = static_cast<int>(work.size());
  const double b = p_.limit();
  std::vector<int> fixed_in;
  for (int i = 0; i < n; ++i)
    if (fix[static_cast<size_t>(i)] == 1) fixed_in.push_back(i);
  Scaled sc;
  sc.m = double(p_.nx - static_cast<int>(fixed_in.size()));
  sc.Q.resize(k, k);
  sc.r = Eigen::VectorXd::Zero(k);
  sc.v.resize(k);
  for (int a = 0; a < k; ++a) {
    for (int c = 0; c < k; ++c) sc.Q(a, c) = p_.a(work[a], work[c]) / b;
    sc.Q(a, a) -= d_[work[a]] / b;
    sc.r[a] += 0.5 * d_[work[a]] / b;
    for (int f : fixed_in) sc.r[a] += p_.a(work[a], f) / b;
    sc.v[a] = (p_.value[static_cast<size_t>(work[a])] - mean_) / sd_;
  }
  for (int f : fixed_in)
    for (int g : fixed_in) sc.s0 += p_.a(f, g) / b;
  sc.big = 100.0 * (1.0 + sc.m * (sc.v.cwiseAbs().maxCoeff() + 1.0));

  Point z;
  z.x = Eigen::VectorXd::Constant(k, sc.m / k);
  z.al = Eigen::VectorXd::Ones(k);
  z.au = Eigen::VectorXd::Ones(k);
  // The slack is needed only when the even spread breaks the limit; without
  // it the iterates stay better centred.
  bool elastic = sc.qval(z.x) >= -1e-3;
  if (elastic) {
    // First lower the coancestry alone, from the even spread, until the point
    // is strictly inside the limit: the elastic slack, priced against the
    // values, otherwise lingers and the steps shrink to nothing while the
    // point stays far outside.
    Point y = z;
    elastic = !feasible_start(sc, y);
    z.x = y.x;
  }
  // A working set that cannot meet the limit is only a step: the round
  // after it adds candidates less related to this point, so the elastic
  // solve here buys little for its cost.
  const int iterations = elastic ? 30 : 200;
  z.t = elastic ? std::max(sc.qval(z.x), 0.0) + 1.0 : 0.0;
  z.tau = elastic ? 1.0 : 0.0;
  const double mineq = 2.0 * k + (elastic ? 2.0 : 1.0);
  const InteriorPoint ipm(std::move(sc), elastic);
  const Scaled& s = ipm.scaled();
  // The bound comes from the dual formula, so the inner solve needs only
  // moderate accuracy.
  const double eps = 1e-7 * (1.0 + s.m);
  early_bound = kInf;
  auto export_point = [&](const Eigen::VectorXd& xx, double l) {
    x_full = Eigen::VectorXd::Zero(n);
    for (int a = 0; a < k; ++a) x_full[work[a]] = xx[a];
    for (int f : fixed_in) x_full[f] = 1.0;
    lambda_out = l * sd_ / b;  // the multiplier in the problem's own units
  };

  bool ok = false;
  for (int iteration = 0; iteration < iterations; ++iteration) {
    const double f0 = s.qval(z.x) - z.t;
    const double eta = z.lam * (-f0) + z.al.dot(z.x) + z.au.dot((1.0 - z.x.array()).matrix()) + z.tau * z.t;
    const double rp = z.x.sum() - s.m;
    const Eigen::VectorXd gx = 2.0 * (s.Q * z.x + s.r);
    const Eigen::VectorXd rdx = -s.v + z.lam * gx - z.al + z.au + Eigen::VectorXd::Constant(k, z.nu);
    const double rdt = elastic ? s.big - z.lam - z.tau : 0.0;
    if (eta < eps && std::abs(rp) < 1e-9 && rdx.norm() < 1e-6 * (1 + s.v.norm()) && std::abs(rdt) < 1e-6 * s.big) {
      ok = true;
      break;
    }
    if (enough && iteration >= 8 && iteration % 4 == 0) {
      export_point(z.x, z.lam);
      early_bound = dual_bound(fix, x_full, lambda_out);
      if (enough(early_bound)) return false;
    }
    // Strong centring: the iterates otherwise hug the curved constraint and
    // the steps shrink.
    const double tb = 2.5 * mineq / eta;
    Point dz;
    if (!ipm.direction(z, gx, f0, rp, tb, dz)) break;
    const double step = ipm.step_length(z, dz, gx, f0, tb);
    if (step < 0) break;
    z = InteriorPoint::moved(z, dz, step);
    if (step < 1e-14) break;
  }
  export_point(z.x, z.lam);
  return ok;
}

}  // namespace quorv
