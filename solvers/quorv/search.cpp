#include "quorv/search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <queue>

#include "quorv/coancestry_floor.h"
#include "quorv/perturbation.h"
#include "quorv/relaxation.h"

namespace quorv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

double cpu_seconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

struct Node {
  double bound;
  Fixing fix;
  std::vector<int> work;
};

struct ByBound {
  bool operator()(const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b) const { return a->bound < b->bound; }
};

}  // namespace

double value_spread(const Problem& p) {
  const int n = p.n();
  if (n == 0) return 0;
  double mean = 0, ss = 0;
  for (double v : p.value) mean += v;
  mean /= n;
  for (double v : p.value) ss += (v - mean) * (v - mean);
  return p.nx * std::sqrt(ss / n);
}

double relative_gap(double bound, double value, double spread) {
  const double diff = bound - value;
  if (!(diff > 0)) return 0.0;
  const double denom = std::max(std::abs(bound), spread);
  return denom > 0 ? diff / denom : kInf;
}

SearchResult search(const Problem& p, const Limits& limits, const std::function<void(const Progress&)>& progress,
                    double progress_every) {
  const double start = cpu_seconds();
  const auto wall_start = std::chrono::steady_clock::now();
  double next_report = progress_every;
  const int n = p.n();
  const double spread = value_spread(p);
  const double tol = limits.gap_percent / 100.0;
  SearchResult out;
  double incumbent = -kInf;
  double closed_bound = -kInf;  // best bound among nodes dropped within the tolerance

  auto offer = [&](const Selection& s) {
    if (s.members.empty() || s.value <= incumbent) return;
    incumbent = s.value;
    out.best = s;
    if (out.first_seconds < 0) {
      out.first_seconds = cpu_seconds() - start;
      out.first_value = s.value;
    }
  };

  // A first selection from the plain relaxation, before the costlier
  // factorisations that tighten it.
  if (p.nx <= n && p.limit() > 0) {
    RelaxationResult r0 = Relaxation(p).solve(Fixing(static_cast<size_t>(n), -1), {});
    std::vector<double> score(r0.x.data(), r0.x.data() + n);
    offer(improve_selection(p, score, r0.lambda));
    if (incumbent == -kInf) offer(improve_selection(p, p.value));
  }
  const double shift = diagonal_shift(p.a);
  out.matrix_psd = shift >= 0;
  out.shift = std::max(shift, 0.0);
  auto relax = std::make_unique<Relaxation>(p, out.shift);
  // A per-candidate perturbation tightens the bound further but costs a few
  // passes over the dense matrix: it is bought once the search has spent
  // about its estimated cost, so short searches stay as fast as before.
  const PerturbationOptions perturb;
  // Measured: about 1 GFlop/s for the coordinate passes, 10 for the
  // factorisations that prove the result.
  const double perturb_seconds =
      limits.perturb_after >= 0 ? limits.perturb_after
                                : 2.0 * perturb.sweeps * perturb.rank * double(n) * n / 1e9 + double(n) * n * n / 1e10;
  bool perturbed = !out.matrix_psd;
  auto maybe_perturb = [&] {
    if (perturbed || cpu_seconds() - start < perturb_seconds) return;
    perturbed = true;
    Eigen::VectorXd d = diagonal_perturbation(p.a, Eigen::VectorXd::Ones(n), perturb);
    if (d.size() == n && d.sum() > out.shift * n) {
      out.shift = d.sum() / n;
      relax = std::make_unique<Relaxation>(p, std::move(d));
    }
  };

  const CoancestryFloor coancestry_floor(p);

  std::priority_queue<std::shared_ptr<Node>, std::vector<std::shared_ptr<Node>>, ByBound> open;
  if (p.nx <= n && p.limit() > 0) {
    auto root = std::make_shared<Node>();
    root->bound = kInf;
    root->fix.assign(static_cast<size_t>(n), -1);
    open.push(root);
  }
  auto global_bound = [&] {
    double b = std::max(closed_bound, incumbent);
    if (!open.empty()) b = std::max(b, open.top()->bound);
    return b;
  };

  out.stop = Stop::Proven;
  while (!open.empty()) {
    const double top = open.top()->bound;
    if (incumbent > -kInf && relative_gap(top, incumbent, spread) <= tol) {
      out.stop = (top <= incumbent) ? Stop::Proven : Stop::GapReached;
      break;
    }
    // The root is always solved, so that a limit of 0 still yields a selection.
    if (out.nodes > 0 && out.nodes >= limits.nodes) {
      out.stop = Stop::NodeLimit;
      break;
    }
    if (out.nodes > 0 && cpu_seconds() - start >= limits.seconds) {
      out.stop = Stop::TimeLimit;
      break;
    }
    std::shared_ptr<Node> node = open.top();
    open.pop();
    ++out.nodes;

    auto settles = [&](double b) {
      return incumbent > -kInf && (b <= incumbent || relative_gap(b, incumbent, spread) <= tol);
    };
    if (coancestry_floor.excludes(node->fix)) continue;  // no selection of the node fits
    maybe_perturb();
    // Until a selection is known, the limit may be what rules the node out.
    if ((out.nodes == 1 || incumbent == -kInf) && coancestry_floor.convex_excludes(node->fix, relax->perturbation()))
      continue;
    RelaxationResult r = relax->solve(node->fix, node->work, settles);
    out.inner_iterations += r.inner_iterations;
    out.rounds += r.rounds;
    out.work_sum += static_cast<long long>(r.work.size());
    const double bound = std::min(node->bound, r.bound);
    if (bound > -kInf) {
      // The swap search costs about as much as a node; after the first
      // nodes it runs on every tenth.
      if (out.nodes <= 100 || out.nodes % 10 == 0) {
        std::vector<double> score(r.x.data(), r.x.data() + n);
        offer(improve_selection(p, score, r.lambda));
      }
    }
    if (bound <= incumbent) continue;
    if (relative_gap(bound, incumbent, spread) <= tol) {
      closed_bound = std::max(closed_bound, bound);
      continue;
    }
    // Reduced-gain fixing: a candidate whose flip alone settles the node is
    // fixed for the whole subtree; the settled part keeps its bound.
    // The same bounds start each child's estimate: the child whose candidate
    // goes against the relaxation usually starts far lower.
    std::vector<double> flip_bound(static_cast<size_t>(n), kInf);
    std::vector<int8_t> flip_to(static_cast<size_t>(n), -1);
    auto flip_side = [&](int i) { return static_cast<int8_t>(1 - flip_to[static_cast<size_t>(i)]); };
    for (const auto& f : relax->flip_bounds(node->fix, r.x, r.dual_s, r.dual_mu)) {
      flip_bound[static_cast<size_t>(f.candidate)] = f.bound;
      flip_to[static_cast<size_t>(f.candidate)] = f.fix_to;
      if (!settles(f.bound)) continue;
      node->fix[static_cast<size_t>(f.candidate)] = f.fix_to;
      if (f.bound > incumbent) closed_bound = std::max(closed_bound, f.bound);
    }
    // Branch on the free candidate whose relaxed share is most fractional.
    int pick = -1;
    double frac = -1;
    for (int i = 0; i < n; ++i) {
      if (node->fix[static_cast<size_t>(i)] != -1) continue;
      const double f = std::min(r.x[i], 1.0 - r.x[i]);
      if (f > frac) {
        frac = f;
        pick = i;
      }
    }
    if (pick < 0) continue;  // a leaf: its only selection was offered above
    // The side the flip bound covers: out when the bound's best set holds pick.
    for (int8_t side : {int8_t(1), int8_t(0)}) {
      auto child = std::make_shared<Node>();
      child->bound = bound;
      if (side == flip_side(pick)) child->bound = std::min(bound, flip_bound[static_cast<size_t>(pick)]);
      child->fix = node->fix;
      child->fix[static_cast<size_t>(pick)] = side;
      child->work = r.work;
      open.push(child);
    }

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    if (progress && wall >= next_report) {
      next_report = wall + progress_every;
      Progress pr;
      pr.nodes = out.nodes;
      pr.open = static_cast<long long>(open.size());
      pr.has_best = incumbent > -kInf;
      pr.best = incumbent;
      pr.bound = global_bound();
      pr.gap = pr.has_best ? relative_gap(pr.bound, incumbent, spread) : kInf;
      pr.seconds = cpu_seconds() - start;
      progress(pr);
    }
  }
  out.seconds = cpu_seconds() - start;
  if (incumbent == -kInf) {
    out.bound = open.empty() ? -kInf : open.top()->bound;
    out.gap = kInf;
    return out;
  }
  out.bound = global_bound();
  out.gap = relative_gap(out.bound, incumbent, spread);
  return out;
}

}  // namespace quorv
