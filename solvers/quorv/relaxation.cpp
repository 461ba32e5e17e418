#include "quorv/relaxation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "quorv/golden_section.h"

namespace quorv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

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

RelaxationResult Relaxation::leaf(const Fixing& fix) const {
  RelaxationResult res;
  const int n = p_.n();
  res.x = Eigen::VectorXd::Zero(n);
  double obj = 0;
  for (int i = 0; i < n; ++i)
    if (fix[static_cast<size_t>(i)] != 0) {
      res.x[i] = 1.0;
      obj += p_.value[static_cast<size_t>(i)];
    }
  const double q = res.x.dot(p_.a * res.x);
  if (q <= p_.limit()) res.bound = obj;
  res.dual_x = res.x;
  return res;
}

void Relaxation::blend_with_anchor(const Fixing& fix, RelaxationResult& res) const {
  const int n = p_.n();
  if (anchor_.size() != n || res.x.size() != n || !std::isfinite(res.bound)) return;
  // A point within the limit is the relaxation's own optimum, or close to it:
  // the blend then buys little for its dozen dual bounds.
  const Eigen::VectorXd bx = b_times(res.x);
  if (res.x.dot(bx) + d_.dot(res.x) <= p_.limit() * (1.0 + 1e-6)) return;
  // The bound along the segment is close to convex with its least point well
  // inside (measured); the ends are the bound already held and the anchor's.
  auto at = [&](double t, double* s, double* mu) {
    return dual_bound(fix, (1.0 - t) * res.x + t * anchor_, res.lambda, s, mu);
  };
  double v = kInf;
  const double t = golden_min([&](double u) { return at(u, nullptr, nullptr); }, 0.0, 1.0, 10, v);
  if (!(v < res.bound)) return;
  double s = 0, mu = 0;
  const double b = at(t, &s, &mu);
  if (!(b < res.bound)) return;
  res.bound = b;
  res.dual_x = (1.0 - t) * res.x + t * anchor_;
  res.dual_s = s;
  res.dual_mu = mu;
}

RelaxationResult Relaxation::solve(const Fixing& fix, std::vector<int> work,
                                   const std::function<bool(double)>& enough) const {
  const int n = p_.n();
  const FixingCount count = count_fixing(fix, p_.nx);
  if (!count.completable() || !(p_.limit() > 0)) {
    RelaxationResult none;
    none.x = Eigen::VectorXd::Zero(n);
    none.dual_x = none.x;
    return none;
  }
  if (count.open == 0 || count.free == count.open) return leaf(fix);
  std::vector<char> in_work(static_cast<size_t>(n), 0);
  std::vector<int> w = first_working_set(fix, work, count, in_work);
  RelaxationResult res;
  double best = kInf;
  for (int round = 0; round < 12; ++round) {
    Eigen::VectorXd x;
    double lambda = 0;
    double early = kInf;
    const bool converged = inner_solve(fix, w, x, lambda, enough, early);
    double s_best = 0;
    double mu_best = 0;
    const double bound = std::min(early, dual_bound(fix, x, lambda, &s_best, &mu_best));
    if (bound < best) {
      best = bound;
      res.x = x;
      res.lambda = lambda;
      res.dual_s = s_best;
      res.dual_mu = mu_best;
    }
    // A point outside the limit is no primal value: its value may lie above
    // the bound, and stopping there would keep a working set that cannot
    // meet the limit at all.
    double primal = -kInf;
    if (x.dot(b_times(x)) + d_.dot(x) <= p_.limit() * (1.0 + 1e-6)) {
      primal = 0;
      for (int i = 0; i < n; ++i) primal += p_.value[static_cast<size_t>(i)] * x[i];
    }
    if (best - primal <= 1e-5 * (std::abs(best) + p_.nx * sd_)) break;
    if (enough && enough(best)) break;
    const std::vector<int> add = priced(fix, w, in_work, x, lambda, count.open, converged);
    if (add.empty()) break;
    for (int i : add) {
      in_work[static_cast<size_t>(i)] = 1;
      w.push_back(i);
    }
  }
  // No round gave a number (an overflow in the data): the node keeps an
  // unknown bound and the search branches on it.
  if (res.x.size() != n) res.x = Eigen::VectorXd::Zero(n);
  res.bound = best;
  res.work = w;
  res.dual_x = res.x;
  blend_with_anchor(fix, res);
  return res;
}

}  // namespace quorv
