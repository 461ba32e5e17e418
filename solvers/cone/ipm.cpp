#include "cone/ipm.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "cone/cones.h"
#include "cone/dense_kkt.h"
#include "cone/equilibrate.h"
#include "cone/kkt.h"
#include "cone/vectors.h"

namespace cone {
namespace {

using Vec = std::vector<double>;

struct Iterate {
  Vec x, y, s, z;
  double tau = 1.0, kappa = 1.0;
};

// The residuals of the embedding at the current iterate and what is measured from them.
struct Residuals {
  Vec rx, ry, rz;
  Vec dual_part;  // A'y + G'z
  Vec ax;         // A x
  Vec gxs;        // G x + s
  double hz_by = 0.0, cx = 0.0, rtau = 0.0, mu = 0.0;
  double pcost = 0.0, dcost = 0.0, pres = 0.0, dres = 0.0, gap = 0.0, relgap = 0.0;
};

// A search direction of the embedding.
struct Direction {
  Vec dx, dy, dz, ds;
  double dtau = 0.0, dkappa = 0.0;
  bool finite() const {
    return cone::finite(dx) && cone::finite(dy) && cone::finite(dz) && cone::finite(ds) && std::isfinite(dtau);
  }
};

// One solve: the equilibrated problem, its linear system and the iterate,
// advanced by the named steps of solve() below.
class Method {
 public:
  Method(const Problem& original, const Settings& set, Result& out)
      : original_(original), set_(set), out_(out), P_(original), K_(0, {}) {}

  // Equilibrates, sets up the linear system and the starting point; false
  // (with status_ and message_) when that fails.
  bool start();
  void compute_residuals();
  void log_iteration(int iter);
  // Keeps the iterate when it meets the reduced tolerances.
  void keep_if_reduced_met();
  // True when the iterate is optimal or certifies infeasibility.
  bool terminated();
  // Nesterov-Todd scaling at the iterate and the factorisation of its
  // linear system, with the solve for (-c, b, h) that every direction uses.
  bool scale_and_factor();
  // The affine-scaling direction, its step length and the centring weight.
  bool predict();
  // Mehrotra's second-order term and centring.
  bool correct();
  void centrality_correctors();
  bool take_step();
  // Falls back on the kept point after a numerical breakdown, maps the
  // point back to the original units and checks an optimal one.
  void map_back(int iterations);

  Status status_ = Status::kIterationLimit;
  std::string message_ = "the iteration limit was reached before the tolerances were met";

 private:
  bool stop(Status status, const char* message) {
    status_ = status;
    message_ = message;
    return false;
  }
  void newton_direction(double eta, const Vec& target, double dk, Direction& d);
  double step_length(const Direction& d) const;

  const Problem& original_;
  const Settings& set_;
  Result& out_;
  Problem P_;
  Equilibration eq_;
  Cones K_;
  std::unique_ptr<LinearSystem> kkt_;
  int n_ = 0, p_ = 0, m_ = 0;
  double cnorm_ = 1.0, bnorm_ = 1.0, hnorm_ = 1.0, degree_ = 0.0;
  Vec negc_;
  Iterate it_;
  Residuals r_;
  Vec lambda_, x1_, y1_, z1_, x2_, y2_, z2_, rhs_x_, rhs_y_, rhs_z_, tmp_, tmp2_, ds_target_, ds_aff_scaled_,
      dz_aff_scaled_;
  double denom_base_ = 0.0;
  Direction affine_, combined_;
  double sigma_ = 0.0, alpha_ = 0.0, last_step_ = 0.0;
  // The last iterate that met the reduced tolerances, kept for a numerical
  // breakdown in the final iterations (the linear systems then lose the
  // digits the full tolerances ask for).
  Iterate kept_;
  bool have_kept_ = false;
};

bool Method::start() {
  if (set_.equilibrate) eq_ = equilibrate(P_);
  n_ = P_.n;
  p_ = P_.p();
  m_ = P_.m();
  K_ = Cones(P_.l, P_.soc);
  if (set_.dense_linear_algebra)
    kkt_ = std::make_unique<DenseKkt>(P_, K_);
  else
    kkt_ = std::make_unique<Kkt>(P_, K_);
  if (!kkt_->analysed()) return stop(Status::kUnknown, "ordering of the linear system failed");

  cnorm_ = std::max(1.0, norm2(P_.c));
  bnorm_ = std::max(1.0, norm2(P_.b));
  hnorm_ = std::max(1.0, norm2(P_.h));
  const Vec zero_n(static_cast<size_t>(n_), 0.0), zero_p(static_cast<size_t>(p_), 0.0),
      zero_m(static_cast<size_t>(m_), 0.0);

  // Least-norm primal point and dual point, pushed into the cone (W = I).
  if (!kkt_->factor(K_)) return stop(Status::kSearchDirection, "the linear system could not be factored");
  negc_ = P_.c;
  for (double& v : negc_) v = -v;
  kkt_->solve(zero_n, P_.b, P_.h, it_.x, it_.y, it_.z);
  it_.s.resize(static_cast<size_t>(m_));
  for (int i = 0; i < m_; ++i) it_.s[i] = -it_.z[i];
  Vec tx;
  kkt_->solve(negc_, zero_p, zero_m, tx, it_.y, it_.z);
  // Mehrotra's start: into the cone with a margin, then both shifted
  // along the identity so that no pair starts far from the others.
  for (Vec* v : {&it_.s, &it_.z}) K_.add_identity(*v, std::max(-1.5 * K_.min_eigenvalue(*v), 0.0));
  auto e_dot = [&](const Vec& v) {
    double sum = 0.0;
    for (int i = 0; i < P_.l; ++i) sum += v[i];
    for (int st : K_.soc_start()) sum += v[st];
    return sum;
  };
  const double sz0 = dot(it_.s, it_.z);
  const double es = e_dot(it_.s), ez = e_dot(it_.z);
  K_.add_identity(it_.s, 0.5 * sz0 / std::max(ez, 1e-12));
  K_.add_identity(it_.z, 0.5 * sz0 / std::max(es, 1e-12));
  if (K_.min_eigenvalue(it_.s) <= 0.0) K_.add_identity(it_.s, 1.0 - K_.min_eigenvalue(it_.s));
  if (K_.min_eigenvalue(it_.z) <= 0.0) K_.add_identity(it_.z, 1.0 - K_.min_eigenvalue(it_.z));
  if (!finite(it_.x) || !finite(it_.s) || !finite(it_.z))
    return stop(Status::kSearchDirection, "the starting point could not be computed");

  degree_ = K_.degree();
  r_.rx.resize(static_cast<size_t>(n_));
  r_.ry.resize(static_cast<size_t>(p_));
  r_.rz.resize(static_cast<size_t>(m_));
  append_line(out_.log, "%4s %14s %14s %9s %9s %9s %9s %9s %7s", "iter", "pcost", "dcost", "gap", "pres", "dres",
              "kappa/tau", "mu", "step");
  return true;
}

void Method::compute_residuals() {
  Residuals& r = r_;
  std::fill(r.rx.begin(), r.rx.end(), 0.0);
  P_.A.multiply_transpose_add(it_.y, r.rx);
  P_.G.multiply_transpose_add(it_.z, r.rx);
  r.hz_by = dot(P_.h, it_.z) + dot(P_.b, it_.y);
  r.dual_part = r.rx;
  for (int j = 0; j < n_; ++j) r.rx[j] += P_.c[j] * it_.tau;
  std::fill(r.ry.begin(), r.ry.end(), 0.0);
  P_.A.multiply_add(it_.x, r.ry);
  r.ax = r.ry;
  for (int i = 0; i < p_; ++i) r.ry[i] -= P_.b[i] * it_.tau;
  std::fill(r.rz.begin(), r.rz.end(), 0.0);
  P_.G.multiply_add(it_.x, r.rz);
  r.gxs = r.rz;
  for (int i = 0; i < m_; ++i) {
    r.gxs[i] += it_.s[i];
    r.rz[i] += it_.s[i] - P_.h[i] * it_.tau;
  }
  r.cx = dot(P_.c, it_.x);
  r.rtau = it_.kappa + r.cx + r.hz_by;
  const double sz = dot(it_.s, it_.z);
  r.mu = (sz + it_.tau * it_.kappa) / (degree_ + 1.0);

  r.pcost = r.cx / it_.tau;
  r.dcost = -r.hz_by / it_.tau;
  r.pres = std::max(norm2(r.ry) / bnorm_, norm2(r.rz) / hnorm_) / it_.tau;
  r.dres = norm2(r.rx) / cnorm_ / it_.tau;
  r.gap = sz / (it_.tau * it_.tau);
  r.relgap = std::numeric_limits<double>::infinity();
  if (r.pcost < 0.0)
    r.relgap = r.gap / -r.pcost;
  else if (r.dcost > 0.0)
    r.relgap = r.gap / r.dcost;
  // Also relative to the size of the objective, for optima near zero of either sign.
  r.relgap = std::min(r.relgap, r.gap / std::max(std::abs(r.pcost), std::abs(r.dcost)));
  out_.primal_residual = r.pres;
  out_.dual_residual = r.dres;
  out_.gap = r.gap;
}

void Method::log_iteration(int iter) {
  if (!set_.verbose_log) return;
  append_line(out_.log, "%4d %+14.7e %+14.7e %9.2e %9.2e %9.2e %9.2e %9.2e %7.4f", iter, r_.pcost, r_.dcost, r_.gap,
              r_.pres, r_.dres, it_.kappa / it_.tau, r_.mu, last_step_);
}

void Method::keep_if_reduced_met() {
  if (r_.pres < set_.reduced_feastol && r_.dres < set_.reduced_feastol &&
      (r_.gap < set_.reduced_gaptol || r_.relgap < set_.reduced_gaptol)) {
    kept_ = it_;
    have_kept_ = true;
  }
}

bool Method::terminated() {
  const Residuals& r = r_;
  if (r.pres < set_.feastol && r.dres < set_.feastol && (r.gap < set_.abstol || r.relgap < set_.reltol)) {
    stop(Status::kOptimal, "the tolerances are met");
    return true;
  }
  // Infeasibility certificates (directions normalised by their objective).
  if (r.hz_by < 0.0 && norm2(r.dual_part) / -r.hz_by * std::max(bnorm_, hnorm_) < set_.feastol) {
    stop(Status::kPrimalInfeasible, "a certificate of primal infeasibility was found");
    return true;
  }
  if (r.cx < 0.0 && std::max(norm2(r.ax) / bnorm_, norm2(r.gxs) / hnorm_) / -r.cx * cnorm_ < set_.feastol) {
    stop(Status::kDualInfeasible, "a certificate of dual infeasibility (unboundedness) was found");
    return true;
  }
  return false;
}

bool Method::scale_and_factor() {
  if (!K_.update_scaling(it_.s, it_.z, lambda_))
    return stop(Status::kOutsideCone, "an iterate left the interior of the cone");
  if (!kkt_->factor(K_)) return stop(Status::kSearchDirection, "the linear system could not be factored");
  kkt_->solve(negc_, P_.b, P_.h, x1_, y1_, z1_);
  denom_base_ = dot(P_.c, x1_) + dot(P_.b, y1_) + dot(P_.h, z1_);
  if (!finite(x1_) || !finite(z1_) || !std::isfinite(denom_base_))
    return stop(Status::kSearchDirection, "the linear system gave no usable search direction");
  return true;
}

// One Newton direction for a complementarity target (target, dk) and
// residual weight eta.
void Method::newton_direction(double eta, const Vec& target, double dk, Direction& d) {
  const Residuals& r = r_;
  K_.divide(lambda_, target, tmp_);  // lambda \ target
  K_.apply_w(tmp_, tmp2_);           // W'(lambda \ target)
  rhs_x_.resize(static_cast<size_t>(n_));
  rhs_y_.resize(static_cast<size_t>(p_));
  rhs_z_.resize(static_cast<size_t>(m_));
  for (int j = 0; j < n_; ++j) rhs_x_[j] = -eta * r.rx[j];
  for (int i = 0; i < p_; ++i) rhs_y_[i] = -eta * r.ry[i];
  for (int i = 0; i < m_; ++i) rhs_z_[i] = -eta * r.rz[i] - tmp2_[i];
  kkt_->solve(rhs_x_, rhs_y_, rhs_z_, x2_, y2_, z2_);
  d.dtau = (-eta * r.rtau - dk / it_.tau - dot(P_.c, x2_) - dot(P_.b, y2_) - dot(P_.h, z2_)) /
           (denom_base_ - it_.kappa / it_.tau);
  d.dx = x2_;
  d.dy = y2_;
  d.dz = z2_;
  for (int j = 0; j < n_; ++j) d.dx[j] += d.dtau * x1_[j];
  for (int i = 0; i < p_; ++i) d.dy[i] += d.dtau * y1_[i];
  for (int i = 0; i < m_; ++i) d.dz[i] += d.dtau * z1_[i];
  // ds from the linear equation G dx + ds - h dtau = -eta rz itself, rather
  // than from W'(lambda \ target - W dz): near the boundary W is large and
  // that difference loses the digits that keep the residuals falling.
  d.ds.assign(static_cast<size_t>(m_), 0.0);
  P_.G.multiply_add(d.dx, d.ds);
  for (int i = 0; i < m_; ++i) d.ds[i] = -eta * r.rz[i] + d.dtau * P_.h[i] - d.ds[i];
  d.dkappa = (dk - it_.kappa * d.dtau) / it_.tau;
}

double Method::step_length(const Direction& d) const {
  double a = K_.max_step(it_.s, d.ds, 1.0);
  a = K_.max_step(it_.z, d.dz, a);
  if (d.dtau < 0.0) a = std::min(a, -it_.tau / d.dtau);
  if (d.dkappa < 0.0) a = std::min(a, -it_.kappa / d.dkappa);
  return a;
}

bool Method::predict() {
  K_.product(lambda_, lambda_, ds_target_);
  for (double& v : ds_target_) v = -v;
  newton_direction(1.0, ds_target_, -it_.tau * it_.kappa, affine_);
  if (!finite(affine_.dx) || !finite(affine_.ds) || !std::isfinite(affine_.dtau))
    return stop(Status::kSearchDirection, "the predictor direction is not finite");
  const double alpha_a = step_length(affine_);
  sigma_ = std::clamp(std::pow(1.0 - alpha_a, 3.0), 1e-4, 1.0);
  return true;
}

bool Method::correct() {
  K_.apply_w_inverse(affine_.ds, ds_aff_scaled_);
  K_.apply_w(affine_.dz, dz_aff_scaled_);
  K_.product(ds_aff_scaled_, dz_aff_scaled_, tmp2_);
  K_.product(lambda_, lambda_, ds_target_);
  for (int i = 0; i < m_; ++i) ds_target_[i] = -ds_target_[i] - tmp2_[i];
  K_.add_identity(ds_target_, sigma_ * r_.mu);
  newton_direction(1.0 - sigma_, ds_target_, -it_.tau * it_.kappa - affine_.dtau * affine_.dkappa + sigma_ * r_.mu,
                   combined_);
  if (!combined_.finite()) return stop(Status::kSearchDirection, "the combined direction is not finite");
  alpha_ = step_length(combined_);
  return true;
}

// Gondzio's centrality correctors on the orthant: when the step is short,
// the pairs s_i z_i it would leave far from the target sigma*mu (too small
// or too large) are pulled back towards it, and the corrected direction is
// kept while it allows a longer step.
void Method::centrality_correctors() {
  const double target_mu = sigma_ * r_.mu;
  Direction trial_direction;
  for (int corr = 0; corr < set_.centrality_correctors && alpha_ < 0.9; ++corr) {
    const double trial = std::min(1.0, 1.5 * alpha_ + 0.1);
    Vec extra = ds_target_;
    bool any = false;
    for (int i = 0; i < P_.l; ++i) {
      const double prod = (it_.s[i] + trial * combined_.ds[i]) * (it_.z[i] + trial * combined_.dz[i]);
      double t = 0.0;
      if (prod < 0.1 * target_mu)
        t = 0.1 * target_mu - prod;
      else if (prod > 10.0 * target_mu)
        t = std::max(10.0 * target_mu - prod, -10.0 * target_mu);
      if (t != 0.0) any = true;
      extra[i] += t;
    }
    if (!any) break;
    newton_direction(1.0 - sigma_, extra, -it_.tau * it_.kappa - affine_.dtau * affine_.dkappa + sigma_ * r_.mu,
                     trial_direction);
    const double calpha = trial_direction.finite() ? step_length(trial_direction) : 0.0;
    if (calpha < 1.01 * alpha_) break;
    alpha_ = calpha;
    std::swap(combined_, trial_direction);
    ds_target_ = extra;
  }
}

bool Method::take_step() {
  const double alpha = alpha_ * set_.step_fraction;
  if (alpha < 1e-10) return stop(Status::kSearchDirection, "the step length collapsed");
  last_step_ = alpha;
  const Direction& d = combined_;
  for (int j = 0; j < n_; ++j) it_.x[j] += alpha * d.dx[j];
  for (int i = 0; i < p_; ++i) it_.y[i] += alpha * d.dy[i];
  for (int i = 0; i < m_; ++i) {
    it_.s[i] += alpha * d.ds[i];
    it_.z[i] += alpha * d.dz[i];
  }
  it_.tau += alpha * d.dtau;
  it_.kappa += alpha * d.dkappa;
  if (!(it_.tau > 0.0) || !(it_.kappa > 0.0))
    return stop(Status::kOutsideCone, "tau or kappa left the positive half-line");
  return true;
}

void Method::map_back(int iterations) {
  out_.iterations = iterations;
  if ((status_ == Status::kSearchDirection || status_ == Status::kOutsideCone) && have_kept_) {
    it_ = kept_;
    message_ =
        "numerical trouble near the end (" + message_ + "); the last point meeting the reduced tolerances is returned";
    status_ = Status::kOptimal;
  }
  out_.log += kkt_->summary();
  out_.log += '\n';

  // Optimal points are divided by tau, certificates are kept as directions.
  const bool certificate = status_ == Status::kPrimalInfeasible || status_ == Status::kDualInfeasible;
  const double scale = certificate ? 1.0 : it_.tau;
  for (Vec* v : {&it_.x, &it_.y, &it_.s, &it_.z})
    for (double& e : *v) e /= scale;
  if (set_.equilibrate) unscale(eq_, it_.x, it_.y, it_.s, it_.z);
  out_.x = std::move(it_.x);
  out_.y = std::move(it_.y);
  out_.s = std::move(it_.s);
  out_.z = std::move(it_.z);
  out_.primal_objective = dot(original_.c, out_.x);
  out_.dual_objective = -(dot(original_.b, out_.y) + dot(original_.h, out_.z));
  if (status_ == Status::kOptimal) {
    const std::string fault = verify_solution(original_, out_.x, set_.verify_tol);
    if (!fault.empty()) {
      status_ = Status::kUnknown;
      message_ = "the returned point fails its check: " + fault;
    }
  }
}

}  // namespace

Result solve(const Problem& original, const Settings& set) {
  const auto t0 = std::chrono::steady_clock::now();
  Result out;
  auto finish = [&](Status st, std::string message) {
    out.status = st;
    out.message = std::move(message);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return out;
  };
  const std::string bad = original.check();
  if (!bad.empty()) return finish(Status::kUnknown, "malformed problem: " + bad);

  Method method(original, set, out);
  if (!method.start()) return finish(method.status_, method.message_);
  int iter = 0;
  for (;; ++iter) {
    method.compute_residuals();
    method.log_iteration(iter);
    method.keep_if_reduced_met();
    if (method.terminated() || iter >= set.max_iterations) break;
    if (!method.scale_and_factor() || !method.predict() || !method.correct()) break;
    method.centrality_correctors();
    if (!method.take_step()) break;
  }
  method.map_back(iter);
  return finish(method.status_, method.message_);
}

}  // namespace cone
