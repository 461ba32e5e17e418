#include "quorv/relaxation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quorv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Sum of the m largest entries of h over the free candidates.
double top_sum(std::vector<double>& h, int m) {
  if (m <= 0) return 0.0;
  if (m > static_cast<int>(h.size())) return -kInf;
  std::nth_element(h.begin(), h.begin() + (m - 1), h.end(), std::greater<double>());
  return std::accumulate(h.begin(), h.begin() + m, 0.0);
}

}  // namespace

double diagonal_shift(const Eigen::MatrixXd& a) {
  const int n = static_cast<int>(a.rows());
  if (n == 0) return 0.0;
  Eigen::LLT<Eigen::MatrixXd> llt(a);
  if (llt.info() != Eigen::Success) return -1.0;
  // Power iteration on A^-1 estimates the smallest eigenvalue of A from above.
  Eigen::VectorXd z = Eigen::VectorXd::Ones(n);
  for (int i = 0; i < n; ++i) z[i] += 0.1 * std::sin(1.0 + i);
  z.normalize();
  double estimate = a.diagonal().minCoeff();
  for (int it = 0; it < 30; ++it) {
    Eigen::VectorXd y = llt.solve(z);
    const double rq = z.dot(y);  // Rayleigh quotient of A^-1
    if (!(rq > 0)) break;
    estimate = std::min(estimate, 1.0 / rq);
    z = y.normalized();
  }
  // Keep only a shift that a factorisation proves.
  for (double s = 0.97 * estimate; s > 1e-6; s *= 0.7) {
    Eigen::MatrixXd shifted = a;
    shifted.diagonal().array() -= s;
    Eigen::LLT<Eigen::MatrixXd> check(shifted);
    if (check.info() == Eigen::Success) return s;
  }
  return 0.0;
}

Relaxation::Relaxation(const Problem& p, double shift)
    : Relaxation(p, Eigen::VectorXd::Constant(p.n(), std::max(shift, 0.0))) {}

Relaxation::Relaxation(const Problem& p, Eigen::VectorXd d) : p_(p), d_(std::move(d)) {
  const int n = p.n();
  if (d_.size() != n) d_ = Eigen::VectorXd::Zero(n);
  uniform_ = n == 0 || d_.maxCoeff() == d_.minCoeff();
  if (n > 0) {
    mean_ = std::accumulate(p.value.begin(), p.value.end(), 0.0) / n;
    double ss = 0;
    for (double v : p.value) ss += (v - mean_) * (v - mean_);
    sd_ = std::sqrt(ss / n);
    if (!(sd_ > 0)) sd_ = 1.0;
  }
}

Eigen::VectorXd Relaxation::b_times(const Eigen::VectorXd& x) const {
  Eigen::VectorXd bx = -d_.cwiseProduct(x);
  for (int j = 0; j < p_.n(); ++j)
    if (x[j] != 0.0) bx.noalias() += x[j] * p_.a.col(j);
  return bx;
}

namespace {

// Golden-section search for the minimum of a convex f on [lo, hi]; returns
// the best point met.
template <class F>
double golden_min(F&& f, double lo, double hi, int iterations, double& best_value) {
  const double g = 0.5 * (std::sqrt(5.0) - 1.0);
  double c = hi - g * (hi - lo), d = lo + g * (hi - lo);
  double fc = f(c), fd = f(d);
  for (int it = 0; it < iterations; ++it) {
    if (fc < fd) {
      hi = d;
      d = c;
      fd = fc;
      c = hi - g * (hi - lo);
      fc = f(c);
    } else {
      lo = c;
      c = d;
      fc = fd;
      d = lo + g * (hi - lo);
      fd = f(d);
    }
  }
  best_value = std::min(fc, fd);
  return fc < fd ? c : d;
}

}  // namespace

double Relaxation::dual_bound(const Fixing& fix, const Eigen::VectorXd& x, double lambda_hint, double* s_out,
                              double* mu_out) const {
  const int n = p_.n();
  const double L = p_.limit();
  if (!(L > 0)) return -kInf;
  const Eigen::VectorXd bx = b_times(x);
  const double xbx = std::max(x.dot(bx), 0.0);
  int fixed_in = 0;
  for (int8_t f : fix) fixed_in += (f == 1);
  const int m = p_.nx - fixed_in;
  // The free candidates' terms gathered once: the searches below evaluate
  // the bound some hundred times per call.
  std::vector<double> fv, fb, fd;
  double in_v = 0, in_b = 0, in_d = 0;
  for (int i = 0; i < n; ++i) {
    const int8_t f = fix[static_cast<size_t>(i)];
    if (f == 1) {
      in_v += p_.value[static_cast<size_t>(i)];
      in_b += bx[i];
      in_d += d_[i];
    } else if (f == -1) {
      fv.push_back(p_.value[static_cast<size_t>(i)]);
      fb.push_back(2.0 * bx[i]);
      fd.push_back(d_[i]);
    }
  }
  std::vector<double> h(fv.size());
  auto bound_at = [&](double s, double mu) {
    for (size_t a = 0; a < h.size(); ++a) h[a] = fv[a] - s * fb[a] - mu * fd[a];
    const double fixed_part = in_v - 2.0 * s * in_b - mu * in_d;
    const double quad = s == 0.0 ? 0.0 : (mu > 0 ? s * s * xbx / mu : (xbx > 0 ? kInf : 0.0));
    return mu * L + quad + fixed_part + top_sum(h, m);
  };
  // First mu = tau s, with tau making the second inequality tight at x (it
  // is then the exact dual for a uniform d), searched over s; then a short
  // search over mu alone. Each search runs on a convex function.
  double slack = L;
  for (int i = 0; i < n; ++i) slack -= d_[i] * x[i];
  const double tau = slack > 0 && xbx > 0 ? std::sqrt(xbx / slack) : 1.0;
  double best = kInf;
  double hi = std::max(3.0 * lambda_hint, 1e-12);
  auto along = [&](double s) { return bound_at(s, std::max(tau * s, 1e-300)); };
  while (along(hi) < along(hi * 0.5) && hi < 1e12) hi *= 4.0;
  double best_s = golden_min(along, 0.0, hi, 45, best);
  double best_mu = std::max(tau * best_s, 1e-300);
  for (double cand : {0.0, lambda_hint}) {
    const double v = along(cand);
    if (v < best) {
      best = v;
      best_s = cand;
      best_mu = std::max(tau * cand, 1e-300);
    }
  }
  if (best_s > 0 && !uniform_) {
    double v = kInf;
    const double mu = golden_min([&](double u) { return bound_at(best_s, u); }, 0.25 * best_mu, 4.0 * best_mu, 16, v);
    if (v < best) {
      best = v;
      best_mu = mu;
    }
  }
  if (s_out) *s_out = best_s;
  if (mu_out) *mu_out = best_mu;
  // Rounding in the sums above must not make the bound optimistic.
  return best + 1e-10 * (std::abs(best) + p_.nx * sd_);
}

std::vector<Relaxation::Flip> Relaxation::flip_bounds(const Fixing& fix, const Eigen::VectorXd& x, double s,
                                                      double mu) const {
  const int n = p_.n();
  const double L = p_.limit();
  std::vector<Flip> out;
  if (!(L > 0) || !(mu > 0)) return out;
  const Eigen::VectorXd bx = b_times(x);
  const double xbx = std::max(x.dot(bx), 0.0);
  int fixed_in = 0;
  double fixed_part = 0;
  std::vector<std::pair<double, int>> h;
  for (int i = 0; i < n; ++i) {
    const double hi = p_.value[static_cast<size_t>(i)] - 2.0 * s * bx[i] - mu * d_[i];
    if (fix[static_cast<size_t>(i)] == 1) {
      ++fixed_in;
      fixed_part += hi;
    } else if (fix[static_cast<size_t>(i)] == -1) {
      h.push_back({hi, i});
    }
  }
  const int m = p_.nx - fixed_in;
  if (m < 1 || static_cast<int>(h.size()) <= m) return out;
  std::sort(h.begin(), h.end(), std::greater<>());
  double top = 0;
  for (int a = 0; a < m; ++a) top += h[static_cast<size_t>(a)].first;
  const double base = mu * L + s * s * xbx / mu + fixed_part + top;
  const double last_in = h[static_cast<size_t>(m - 1)].first, first_out = h[static_cast<size_t>(m)].first;
  for (size_t a = 0; a < h.size(); ++a) {
    const bool inside = static_cast<int>(a) < m;
    double forced = inside ? base - h[a].first + first_out : base - last_in + h[a].first;
    forced += 1e-10 * (std::abs(forced) + p_.nx * sd_);
    out.push_back({h[a].second, static_cast<int8_t>(inside ? 1 : 0), forced});
  }
  return out;
}

// Primal-dual interior-point method on the working set W, with the fixed-in
// candidates as constants and an elastic slack t on the coancestry constraint,
// so that every start is strictly feasible.
bool Relaxation::inner_solve(const Fixing& fix, const std::vector<int>& work, Eigen::VectorXd& x_full,
                             double& lambda_out, int& iterations, const std::function<bool(double)>& enough,
                             double& early_bound) const {
  const int n = p_.n();
  const int k = static_cast<int>(work.size());
  const double b = p_.limit();
  std::vector<int> fixed_in;
  for (int i = 0; i < n; ++i)
    if (fix[static_cast<size_t>(i)] == 1) fixed_in.push_back(i);
  const double m = double(p_.nx - static_cast<int>(fixed_in.size()));

  // Constraint scaled by 1/b, values centred and scaled by 1/sd.
  Eigen::MatrixXd Q(k, k);
  Eigen::VectorXd r = Eigen::VectorXd::Zero(k), v(k);
  for (int a = 0; a < k; ++a) {
    for (int c = 0; c < k; ++c) Q(a, c) = p_.a(work[a], work[c]) / b;
    Q(a, a) -= d_[work[a]] / b;
    r[a] += 0.5 * d_[work[a]] / b;
    for (int f : fixed_in) r[a] += p_.a(work[a], f) / b;
    v[a] = (p_.value[static_cast<size_t>(work[a])] - mean_) / sd_;
  }
  double s0 = -1.0;
  for (int f : fixed_in)
    for (int g : fixed_in) s0 += p_.a(f, g) / b;
  const double big = 100.0 * (1.0 + m * (v.cwiseAbs().maxCoeff() + 1.0));

  auto qval = [&](const Eigen::VectorXd& x) { return x.dot(Q * x) + 2.0 * r.dot(x) + s0; };

  Eigen::VectorXd x = Eigen::VectorXd::Constant(k, m / k);
  // The slack is needed only when the even spread breaks the limit; without
  // it the iterates stay better centred.
  const bool elastic = qval(x) >= -1e-3;
  double t = elastic ? std::max(qval(x), 0.0) + 1.0 : 0.0;
  double lam = 1.0, tau = elastic ? 1.0 : 0.0, nu = 0.0;
  Eigen::VectorXd al = Eigen::VectorXd::Ones(k), au = Eigen::VectorXd::Ones(k);
  const double mineq = 2.0 * k + (elastic ? 2.0 : 1.0);
  // The bound comes from the dual formula, so the inner solve needs only
  // moderate accuracy.
  const double eps = 1e-7 * (1.0 + m);
  early_bound = kInf;
  auto export_point = [&](const Eigen::VectorXd& xx, double l) {
    x_full = Eigen::VectorXd::Zero(n);
    for (int a = 0; a < k; ++a) x_full[work[a]] = xx[a];
    for (int f : fixed_in) x_full[f] = 1.0;
    lambda_out = l * sd_ / b;  // the multiplier in the problem's own units
  };

  // gxx and qxx: the constraint's gradient and value at xx, which the line
  // search below updates along the step instead of multiplying by Q again.
  auto residual = [&](const Eigen::VectorXd& xx, const Eigen::VectorXd& gxx, double qxx, double tt, double l,
                      const Eigen::VectorXd& a_l, const Eigen::VectorXd& a_u, double ta, double nn, double tb,
                      double& norm) {
    Eigen::VectorXd rdx = -v + l * gxx - a_l + a_u + Eigen::VectorXd::Constant(k, nn);
    double rdt = elastic ? big - l - ta : 0.0;
    double f0 = qxx - tt;
    double rc = 0;
    rc += std::pow(l * (-f0) - 1.0 / tb, 2);
    rc += (a_l.cwiseProduct(xx).array() - 1.0 / tb).square().sum();
    rc += (a_u.cwiseProduct((1.0 - xx.array()).matrix()).array() - 1.0 / tb).square().sum();
    if (elastic) rc += std::pow(ta * tt - 1.0 / tb, 2);
    double rp = xx.sum() - m;
    norm = std::sqrt(rdx.squaredNorm() + rdt * rdt + rc + rp * rp);
  };

  bool ok = false;
  for (iterations = 0; iterations < 200; ++iterations) {
    const double f0 = qval(x) - t;
    const Eigen::ArrayXd one_x = 1.0 - x.array();
    const double eta = lam * (-f0) + al.dot(x) + au.dot(one_x.matrix()) + tau * t;
    const double rp = x.sum() - m;
    Eigen::VectorXd gx = 2.0 * (Q * x + r);
    Eigen::VectorXd rdx = -v + lam * gx - al + au + Eigen::VectorXd::Constant(k, nu);
    const double rdt = elastic ? big - lam - tau : 0.0;
    if (eta < eps && std::abs(rp) < 1e-9 && rdx.norm() < 1e-6 * (1 + v.norm()) && std::abs(rdt) < 1e-6 * big) {
      ok = true;
      break;
    }
    if (enough && iterations >= 8 && iterations % 4 == 0) {
      export_point(x, lam);
      early_bound = dual_bound(fix, x_full, lambda_out);
      if (enough(early_bound)) return false;
    }
    // Strong centring: the iterates otherwise hug the curved constraint and
    // the steps shrink.
    const double tb = 2.5 * mineq / eta;
    const double w = lam / (-f0);
    // Newton system on z = (x, t).
    Eigen::MatrixXd H(k + 1, k + 1);
    H.topLeftCorner(k, k) = (2.0 * lam) * Q;
    H.topLeftCorner(k, k).noalias() += w * gx * gx.transpose();
    H.topLeftCorner(k, k).diagonal().array() += al.array() / x.array() + au.array() / one_x;
    H.block(0, k, k, 1) = (elastic ? -w : 0.0) * gx;
    H.block(k, 0, 1, k) = (elastic ? -w : 0.0) * gx.transpose();
    H(k, k) = elastic ? w + tau / t : 1.0;
    Eigen::VectorXd rt(k + 1);
    rt.head(k) = -v + (1.0 / (tb * (-f0))) * gx - (1.0 / tb) * x.cwiseInverse() +
                 (1.0 / tb) * one_x.inverse().matrix() + Eigen::VectorXd::Constant(k, nu);
    rt[k] = elastic ? big - 1.0 / (tb * (-f0)) - 1.0 / (tb * t) : 0.0;
    Eigen::LLT<Eigen::MatrixXd> llt(H);
    if (llt.info() != Eigen::Success) break;
    Eigen::VectorXd e = Eigen::VectorXd::Zero(k + 1);
    e.head(k).setOnes();
    Eigen::VectorXd h1 = llt.solve(e), h2 = llt.solve(-rt);
    const double dnu = (e.dot(h2) + rp) / e.dot(h1);
    Eigen::VectorXd dz = h2 - dnu * h1;
    Eigen::VectorXd dx = dz.head(k);
    const double dt = dz[k];
    const double dlam = w * (gx.dot(dx) - dt) - lam + 1.0 / (tb * (-f0));
    Eigen::VectorXd dal = (-(al.array() / x.array()) * dx.array() - al.array() + 1.0 / (tb * x.array())).matrix();
    Eigen::VectorXd dau = ((au.array() / one_x) * dx.array() - au.array() + 1.0 / (tb * one_x)).matrix();
    const double dtau = elastic ? -(tau / t) * dt - tau + 1.0 / (tb * t) : 0.0;

    double smax = 1.0;
    if (dlam < 0) smax = std::min(smax, -lam / dlam);
    if (dtau < 0) smax = std::min(smax, -tau / dtau);
    if (dt < 0) smax = std::min(smax, -t / dt);
    for (int a = 0; a < k; ++a) {
      if (dal[a] < 0) smax = std::min(smax, -al[a] / dal[a]);
      if (dau[a] < 0) smax = std::min(smax, -au[a] / dau[a]);
      if (dx[a] < 0) smax = std::min(smax, -x[a] / dx[a]);
      if (dx[a] > 0) smax = std::min(smax, (1.0 - x[a]) / dx[a]);
    }
    double s = 0.99 * smax;
    // The constraint along the step is a quadratic in the step length.
    const Eigen::VectorXd qdx = Q * dx;
    const double q_now = f0 + t, q_lin = gx.dot(dx), q_quad = dx.dot(qdx);
    auto q_at = [&](double step) { return q_now + step * q_lin + step * step * q_quad; };
    auto inside = [&](double step) {
      Eigen::VectorXd xn = x + step * dx;
      double tn = t + step * dt;
      return xn.minCoeff() > 0 && xn.maxCoeff() < 1 && (tn > 0 || !elastic) && q_at(step) - tn < 0;
    };
    int guard = 0;
    while (!inside(s) && guard++ < 100) s *= 0.8;
    if (guard >= 100) break;
    double norm0 = 0, norm1 = 0;
    residual(x, gx, q_now, t, lam, al, au, tau, nu, tb, norm0);
    for (guard = 0; guard < 60; ++guard) {
      residual(x + s * dx, gx + (2.0 * s) * qdx, q_at(s), t + s * dt, lam + s * dlam, al + s * dal, au + s * dau,
               tau + s * dtau, nu + s * dnu, tb, norm1);
      if (norm1 <= (1.0 - 0.01 * s) * norm0) break;
      s *= 0.8;
    }
    x += s * dx;
    t += s * dt;
    lam += s * dlam;
    al += s * dal;
    au += s * dau;
    tau += s * dtau;
    nu += s * dnu;
    if (s < 1e-14) break;
  }
  export_point(x, lam);
  return ok;
}

RelaxationResult Relaxation::solve(const Fixing& fix, std::vector<int> work,
                                   const std::function<bool(double)>& enough) const {
  RelaxationResult res;
  const int n = p_.n();
  int fixed_in = 0, free_count = 0;
  for (int8_t f : fix) {
    fixed_in += (f == 1);
    free_count += (f == -1);
  }
  const int m = p_.nx - fixed_in;
  res.x = Eigen::VectorXd::Zero(n);
  if (m < 0 || free_count < m || !(p_.limit() > 0)) return res;
  if (m == 0 || free_count == m) {
    // The node leaves no choice: its only selection decides the bound.
    double obj = 0;
    for (int i = 0; i < n; ++i)
      if (fix[static_cast<size_t>(i)] != 0) {
        res.x[i] = 1.0;
        obj += p_.value[static_cast<size_t>(i)];
      }
    double q = res.x.dot(p_.a * res.x);
    if (q <= p_.limit()) res.bound = obj;
    return res;
  }
  // Working set: free candidates only, more of them than there are places.
  std::vector<char> in_work(static_cast<size_t>(n), 0);
  std::vector<int> w;
  for (int i : work)
    if (fix[static_cast<size_t>(i)] == -1 && !in_work[static_cast<size_t>(i)]) {
      in_work[static_cast<size_t>(i)] = 1;
      w.push_back(i);
    }
  if (static_cast<int>(w.size()) <= m + 1) {
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int c) { return p_.value[static_cast<size_t>(a)] > p_.value[static_cast<size_t>(c)]; });
    const int want = std::min(free_count, 2 * m + 10);
    for (int i : order) {
      if (static_cast<int>(w.size()) >= want) break;
      if (fix[static_cast<size_t>(i)] == -1 && !in_work[static_cast<size_t>(i)]) {
        in_work[static_cast<size_t>(i)] = 1;
        w.push_back(i);
      }
    }
  }
  double best = kInf;
  Eigen::VectorXd best_x;
  for (int round = 0; round < 12; ++round) {
    ++res.rounds;
    Eigen::VectorXd x;
    double lambda = 0;
    int iters = 0;
    double early = kInf;
    const bool converged = inner_solve(fix, w, x, lambda, iters, enough, early);
    res.inner_iterations += iters;
    double s_best = 0;
    double mu_best = 0;
    const double bound = std::min(early, dual_bound(fix, x, lambda, &s_best, &mu_best));
    if (bound < best) {
      best = bound;
      best_x = x;
      res.lambda = lambda;
      res.dual_s = s_best;
      res.dual_mu = mu_best;
    }
    double primal = 0;
    for (int i = 0; i < n; ++i) primal += p_.value[static_cast<size_t>(i)] * x[i];
    if (best - primal <= 1e-5 * (std::abs(best) + p_.nx * sd_)) break;
    if (enough && enough(best)) break;
    // Price the candidates outside the working set by their reduced gain.
    const Eigen::VectorXd ax = b_times(x);
    auto gain_of = [&](int i) { return p_.value[static_cast<size_t>(i)] - lambda * (2.0 * ax[i] + d_[i]); };
    std::vector<double> hw;
    for (int i : w) hw.push_back(gain_of(i));
    std::sort(hw.begin(), hw.end(), std::greater<double>());
    const double mu = hw[static_cast<size_t>(std::min<int>(m, static_cast<int>(hw.size())) - 1)];
    std::vector<std::pair<double, int>> gain;
    for (int i = 0; i < n; ++i)
      if (fix[static_cast<size_t>(i)] == -1 && !in_work[static_cast<size_t>(i)]) {
        const double g = gain_of(i) - mu;
        if (g > 1e-6 * sd_) gain.push_back({g, i});
      }
    if (!converged) {
      // The working set may be too closely related to meet the limit at all,
      // and then its multiplier prices nothing: add the candidates least
      // related to the point instead.
      gain.clear();
      for (int i = 0; i < n; ++i)
        if (fix[static_cast<size_t>(i)] == -1 && !in_work[static_cast<size_t>(i)])
          gain.push_back({-(2.0 * ax[i] + d_[i]), i});
    }
    if (gain.empty()) break;
    const size_t add = std::min(gain.size(), static_cast<size_t>(std::max(10, m)));
    std::partial_sort(gain.begin(), gain.begin() + static_cast<long>(add), gain.end(), std::greater<>());
    for (size_t a = 0; a < add; ++a) {
      in_work[static_cast<size_t>(gain[a].second)] = 1;
      w.push_back(gain[a].second);
    }
  }
  res.bound = best;
  res.x = best_x;
  res.work = w;
  return res;
}

}  // namespace quorv
