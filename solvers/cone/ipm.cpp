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
  std::string bad = original.check();
  if (!bad.empty()) return finish(Status::kUnknown, "malformed problem: " + bad);

  Problem P = original;
  Equilibration eq;
  if (set.equilibrate) eq = equilibrate(P);
  const int n = P.n, p = P.p(), m = P.m();
  Cones K(P.l, P.soc);
  std::unique_ptr<LinearSystem> system;
  if (set.dense_linear_algebra)
    system = std::make_unique<DenseKkt>(P, K);
  else
    system = std::make_unique<Kkt>(P, K);
  LinearSystem& kkt = *system;
  if (!kkt.analysed()) return finish(Status::kUnknown, "ordering of the linear system failed");

  const double cnorm = std::max(1.0, norm2(P.c)), bnorm = std::max(1.0, norm2(P.b)), hnorm = std::max(1.0, norm2(P.h));
  Vec zero_n(static_cast<size_t>(n), 0.0), zero_p(static_cast<size_t>(p), 0.0), zero_m(static_cast<size_t>(m), 0.0);

  // Start: least-norm primal point and dual point, pushed into the cone (W = I).
  Iterate it;
  if (!kkt.factor(K)) return finish(Status::kSearchDirection, "the linear system could not be factored");
  Vec negc(P.c);
  for (double& v : negc) v = -v;
  kkt.solve(zero_n, P.b, P.h, it.x, it.y, it.z);
  it.s.resize(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) it.s[i] = -it.z[i];
  Vec tx;
  kkt.solve(negc, zero_p, zero_m, tx, it.y, it.z);
  // Mehrotra's start: into the cone with a margin, then both shifted
  // along the identity so that no pair starts far from the others.
  for (Vec* v : {&it.s, &it.z}) K.add_identity(*v, std::max(-1.5 * K.min_eigenvalue(*v), 0.0));
  auto e_dot = [&](const Vec& v) {
    double sum = 0.0;
    for (int i = 0; i < P.l; ++i) sum += v[i];
    for (int st : K.soc_start()) sum += v[st];
    return sum;
  };
  const double sz0 = dot(it.s, it.z);
  const double es = e_dot(it.s), ez = e_dot(it.z);
  K.add_identity(it.s, 0.5 * sz0 / std::max(ez, 1e-12));
  K.add_identity(it.z, 0.5 * sz0 / std::max(es, 1e-12));
  if (K.min_eigenvalue(it.s) <= 0.0) K.add_identity(it.s, 1.0 - K.min_eigenvalue(it.s));
  if (K.min_eigenvalue(it.z) <= 0.0) K.add_identity(it.z, 1.0 - K.min_eigenvalue(it.z));
  if (!finite(it.x) || !finite(it.s) || !finite(it.z))
    return finish(Status::kSearchDirection, "the starting point could not be computed");

  const double degree = K.degree();
  Vec rx(n), ry(p), rz(m), lambda, x1, y1, z1, x2, y2, z2, dx, dy, dz, ds, rhs_x, rhs_y, rhs_z, tmp, tmp2, ds_target,
      ds_aff_scaled, dz_aff_scaled;
  append_line(out.log, "%4s %14s %14s %9s %9s %9s %9s %9s %7s", "iter", "pcost", "dcost", "gap", "pres", "dres",
              "kappa/tau", "mu", "step");
  Status status = Status::kIterationLimit;
  std::string message = "the iteration limit was reached before the tolerances were met";
  double last_step = 0.0;
  // The last iterate that met the reduced tolerances, kept for a numerical
  // breakdown in the final iterations (the linear systems then lose the
  // digits the full tolerances ask for).
  Iterate kept;
  bool have_kept = false;
  int iter = 0;
  for (;; ++iter) {
    // Residuals of the embedding.
    std::fill(rx.begin(), rx.end(), 0.0);
    P.A.multiply_transpose_add(it.y, rx);
    P.G.multiply_transpose_add(it.z, rx);
    const double hz_by = dot(P.h, it.z) + dot(P.b, it.y);
    Vec dual_part = rx;  // A'y + G'z
    for (int j = 0; j < n; ++j) rx[j] += P.c[j] * it.tau;
    std::fill(ry.begin(), ry.end(), 0.0);
    P.A.multiply_add(it.x, ry);
    Vec ax = ry;
    for (int i = 0; i < p; ++i) ry[i] -= P.b[i] * it.tau;
    std::fill(rz.begin(), rz.end(), 0.0);
    P.G.multiply_add(it.x, rz);
    Vec gxs = rz;
    for (int i = 0; i < m; ++i) {
      gxs[i] += it.s[i];
      rz[i] += it.s[i] - P.h[i] * it.tau;
    }
    const double cx = dot(P.c, it.x);
    const double rtau = it.kappa + cx + hz_by;
    const double sz = dot(it.s, it.z);
    const double mu = (sz + it.tau * it.kappa) / (degree + 1.0);

    const double pcost = cx / it.tau, dcost = -hz_by / it.tau;
    const double pres = std::max(norm2(ry) / bnorm, norm2(rz) / hnorm) / it.tau;
    const double dres = norm2(rx) / cnorm / it.tau;
    const double gap = sz / (it.tau * it.tau);
    double relgap = std::numeric_limits<double>::infinity();
    if (pcost < 0.0)
      relgap = gap / -pcost;
    else if (dcost > 0.0)
      relgap = gap / dcost;
    // Also relative to the size of the objective, for optima near zero of either sign.
    relgap = std::min(relgap, gap / std::max(std::abs(pcost), std::abs(dcost)));
    out.primal_residual = pres;
    out.dual_residual = dres;
    out.gap = gap;
    if (set.verbose_log)
      append_line(out.log, "%4d %+14.7e %+14.7e %9.2e %9.2e %9.2e %9.2e %9.2e %7.4f", iter, pcost, dcost, gap, pres,
                  dres, it.kappa / it.tau, mu, last_step);

    if (pres < set.reduced_feastol && dres < set.reduced_feastol &&
        (gap < set.reduced_gaptol || relgap < set.reduced_gaptol)) {
      kept = it;
      have_kept = true;
    }
    if (pres < set.feastol && dres < set.feastol && (gap < set.abstol || relgap < set.reltol)) {
      status = Status::kOptimal;
      message = "the tolerances are met";
      break;
    }
    // Infeasibility certificates (directions normalised by their objective).
    if (hz_by < 0.0) {
      double infres = norm2(dual_part) / -hz_by * std::max(bnorm, hnorm);
      if (infres < set.feastol) {
        status = Status::kPrimalInfeasible;
        message = "a certificate of primal infeasibility was found";
        break;
      }
    }
    if (cx < 0.0) {
      double infres = std::max(norm2(ax) / bnorm, norm2(gxs) / hnorm) / -cx * cnorm;
      if (infres < set.feastol) {
        status = Status::kDualInfeasible;
        message = "a certificate of dual infeasibility (unboundedness) was found";
        break;
      }
    }
    if (iter >= set.max_iterations) break;

    // Scaling and factorisation.
    if (!K.update_scaling(it.s, it.z, lambda)) {
      status = Status::kOutsideCone;
      message = "an iterate left the interior of the cone";
      break;
    }
    if (!kkt.factor(K)) {
      status = Status::kSearchDirection;
      message = "the linear system could not be factored";
      break;
    }
    kkt.solve(negc, P.b, P.h, x1, y1, z1);
    const double denom_base = dot(P.c, x1) + dot(P.b, y1) + dot(P.h, z1);
    if (!finite(x1) || !finite(z1) || !std::isfinite(denom_base)) {
      status = Status::kSearchDirection;
      message = "the linear system gave no usable search direction";
      break;
    }

    // One Newton direction for a complementarity target (ds_target, dk) and
    // residual weight eta; fills dx, dy, dz, ds and returns (dtau, dkappa).
    auto direction = [&](double eta, const Vec& target, double dk, double& dtau, double& dkappa) {
      K.divide(lambda, target, tmp);  // lambda \ target
      K.apply_w(tmp, tmp2);           // W'(lambda \ target)
      rhs_x.resize(static_cast<size_t>(n));
      rhs_y.resize(static_cast<size_t>(p));
      rhs_z.resize(static_cast<size_t>(m));
      for (int j = 0; j < n; ++j) rhs_x[j] = -eta * rx[j];
      for (int i = 0; i < p; ++i) rhs_y[i] = -eta * ry[i];
      for (int i = 0; i < m; ++i) rhs_z[i] = -eta * rz[i] - tmp2[i];
      kkt.solve(rhs_x, rhs_y, rhs_z, x2, y2, z2);
      dtau =
          (-eta * rtau - dk / it.tau - dot(P.c, x2) - dot(P.b, y2) - dot(P.h, z2)) / (denom_base - it.kappa / it.tau);
      dx = x2;
      dy = y2;
      dz = z2;
      for (int j = 0; j < n; ++j) dx[j] += dtau * x1[j];
      for (int i = 0; i < p; ++i) dy[i] += dtau * y1[i];
      for (int i = 0; i < m; ++i) dz[i] += dtau * z1[i];
      // ds from the linear equation G dx + ds - h dtau = -eta rz itself, rather
      // than from W'(lambda \ target - W dz): near the boundary W is large and
      // the difference loses the digits that keep the residuals falling.
      // ds from the linear equation G dx + ds - h dtau = -eta rz itself, rather
      // than from W'(lambda \\ target - W dz): near the boundary W is large and
      // that difference loses the digits that keep the residuals falling.
      ds.assign(static_cast<size_t>(m), 0.0);
      P.G.multiply_add(dx, ds);
      for (int i = 0; i < m; ++i) ds[i] = -eta * rz[i] + dtau * P.h[i] - ds[i];
      dkappa = (dk - it.kappa * dtau) / it.tau;
    };
    auto step_length = [&](double dtau, double dkappa) {
      double a = K.max_step(it.s, ds, 1.0);
      a = K.max_step(it.z, dz, a);
      if (dtau < 0.0) a = std::min(a, -it.tau / dtau);
      if (dkappa < 0.0) a = std::min(a, -it.kappa / dkappa);
      return a;
    };

    // Predictor (affine scaling).
    K.product(lambda, lambda, ds_target);
    for (double& v : ds_target) v = -v;
    double dtau_a, dkappa_a;
    direction(1.0, ds_target, -it.tau * it.kappa, dtau_a, dkappa_a);
    if (!finite(dx) || !finite(ds) || !std::isfinite(dtau_a)) {
      status = Status::kSearchDirection;
      message = "the predictor direction is not finite";
      break;
    }
    const double alpha_a = step_length(dtau_a, dkappa_a);
    const double sigma = std::clamp(std::pow(1.0 - alpha_a, 3.0), 1e-4, 1.0);

    // Corrector: Mehrotra's second-order term and centring.
    K.apply_w_inverse(ds, ds_aff_scaled);
    K.apply_w(dz, dz_aff_scaled);
    K.product(ds_aff_scaled, dz_aff_scaled, tmp2);
    K.product(lambda, lambda, ds_target);
    for (int i = 0; i < m; ++i) ds_target[i] = -ds_target[i] - tmp2[i];
    K.add_identity(ds_target, sigma * mu);
    double dtau, dkappa;
    direction(1.0 - sigma, ds_target, -it.tau * it.kappa - dtau_a * dkappa_a + sigma * mu, dtau, dkappa);
    if (!finite(dx) || !finite(dy) || !finite(dz) || !finite(ds) || !std::isfinite(dtau)) {
      status = Status::kSearchDirection;
      message = "the combined direction is not finite";
      break;
    }
    double alpha = step_length(dtau, dkappa);
    // Gondzio's centrality correctors on the orthant: when the step is short,
    // the pairs s_i z_i it would leave far from the target sigma*mu (too small
    // or too large) are pulled back towards it, and the corrected direction is
    // kept while it allows a longer step.
    for (int corr = 0; corr < set.centrality_correctors && alpha < 0.9; ++corr) {
      const double trial = std::min(1.0, 1.5 * alpha + 0.1);
      const double target_mu = sigma * mu;
      Vec extra = ds_target;
      bool any = false;
      for (int i = 0; i < P.l; ++i) {
        const double prod = (it.s[i] + trial * ds[i]) * (it.z[i] + trial * dz[i]);
        double t = 0.0;
        if (prod < 0.1 * target_mu)
          t = 0.1 * target_mu - prod;
        else if (prod > 10.0 * target_mu)
          t = std::max(10.0 * target_mu - prod, -10.0 * target_mu);
        if (t != 0.0) any = true;
        extra[i] += t;
      }
      if (!any) break;
      const Vec keep_dx = dx, keep_dy = dy, keep_dz = dz, keep_ds = ds;
      double ctau, ckappa;
      direction(1.0 - sigma, extra, -it.tau * it.kappa - dtau_a * dkappa_a + sigma * mu, ctau, ckappa);
      const double calpha =
          finite(dx) && finite(dy) && finite(dz) && finite(ds) && std::isfinite(ctau) ? step_length(ctau, ckappa) : 0.0;
      if (calpha < 1.01 * alpha) {
        dx = keep_dx;
        dy = keep_dy;
        dz = keep_dz;
        ds = keep_ds;
        break;
      }
      alpha = calpha;
      dtau = ctau;
      dkappa = ckappa;
      ds_target = extra;
    }
    alpha *= set.step_fraction;
    if (alpha < 1e-10) {
      status = Status::kSearchDirection;
      message = "the step length collapsed";
      break;
    }
    last_step = alpha;
    for (int j = 0; j < n; ++j) it.x[j] += alpha * dx[j];
    for (int i = 0; i < p; ++i) it.y[i] += alpha * dy[i];
    for (int i = 0; i < m; ++i) {
      it.s[i] += alpha * ds[i];
      it.z[i] += alpha * dz[i];
    }
    it.tau += alpha * dtau;
    it.kappa += alpha * dkappa;
    if (!(it.tau > 0.0) || !(it.kappa > 0.0)) {
      status = Status::kOutsideCone;
      message = "tau or kappa left the positive half-line";
      break;
    }
  }
  out.iterations = iter;
  if ((status == Status::kSearchDirection || status == Status::kOutsideCone) && have_kept) {
    it = kept;
    message =
        "numerical trouble near the end (" + message + "); the last point meeting the reduced tolerances is returned";
    status = Status::kOptimal;
  }
  out.log += kkt.summary();
  out.log += '\n';

  // Map back: optimal points are divided by tau, certificates are kept as directions.
  const bool certificate = status == Status::kPrimalInfeasible || status == Status::kDualInfeasible;
  const double scale = certificate ? 1.0 : it.tau;
  for (Vec* v : {&it.x, &it.y, &it.s, &it.z})
    for (double& e : *v) e /= scale;
  if (set.equilibrate) unscale(eq, it.x, it.y, it.s, it.z);
  out.x = std::move(it.x);
  out.y = std::move(it.y);
  out.s = std::move(it.s);
  out.z = std::move(it.z);
  out.primal_objective = dot(original.c, out.x);
  out.dual_objective = -(dot(original.b, out.y) + dot(original.h, out.z));
  if (status == Status::kOptimal) {
    std::string fault = verify_solution(original, out.x, set.verify_tol);
    if (!fault.empty()) return finish(Status::kUnknown, "the returned point fails its check: " + fault);
  }
  return finish(status, message);
}

}  // namespace cone
