#include "quorv/search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <queue>

#include "quorv/classes.h"
#include "quorv/coancestry_floor.h"
#include "quorv/diagonal_shift.h"
#include "quorv/neighbourhood.h"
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

// Per free candidate, the bound of the node with it forced to the other side
// of the relaxation's best set, and that side.
struct Flips {
  std::vector<double> bound;
  std::vector<int8_t> side;
};

class Search {
 public:
  Search(const Problem& p, const Limits& limits, const std::function<void(const Progress&)>& progress,
         double progress_every)
      : p_(p),
        limits_(limits),
        strategy_(limits.strategy),
        progress_(progress),
        progress_every_(progress_every),
        next_report_(progress_every),
        spread_(value_spread(p)),
        tol_(limits.gap_percent / 100.0),
        floor_(p) {
    if (strategy_.classes) classes_ = interchangeable_classes(p);
  }

  SearchResult run();

 private:
  bool searchable() const { return p_.nx <= p_.n() && p_.limit() > 0; }
  double elapsed() const { return cpu_seconds() - start_; }
  bool settles(double b) const {
    return incumbent_ > -kInf && (b <= incumbent_ || relative_gap(b, incumbent_, spread_) <= tol_);
  }
  double global_bound() const {
    double b = std::max(closed_bound_, incumbent_);
    if (!open_.empty()) b = std::max(b, open_.top()->bound);
    return b;
  }
  void offer(const Selection& s);
  void first_selections();
  void set_up_relaxation();
  void maybe_perturb();
  bool stops();
  void process(Node& node);
  void neighbourhood(const Node& node, const RelaxationResult& r);
  Flips fix_by_flips(Node& node, const RelaxationResult& r);
  void branch(const Node& node, const RelaxationResult& r, double bound, const Flips& flips);
  void push_class_children(const Node& node, const RelaxationResult& r, double bound, const std::vector<int>& free);
  void report();

  const Problem& p_;
  const Limits& limits_;
  const Strategy& strategy_;
  const std::function<void(const Progress&)>& progress_;
  const double progress_every_;
  double next_report_;
  const double spread_, tol_;
  const CoancestryFloor floor_;
  Classes classes_;
  SearchResult out_;
  double start_ = cpu_seconds();
  std::chrono::steady_clock::time_point wall_start_ = std::chrono::steady_clock::now();
  double incumbent_ = -kInf;
  double closed_bound_ = -kInf;  // best bound among nodes dropped within the tolerance
  std::unique_ptr<Relaxation> relax_;
  Eigen::VectorXd anchor_;  // the incumbent as a 0/1 point, which the relaxation blends in
  bool perturbed_ = false;
  double perturb_seconds_ = 0;
  std::priority_queue<std::shared_ptr<Node>, std::vector<std::shared_ptr<Node>>, ByBound> open_;
};

void Search::offer(const Selection& s) {
  if (s.members.empty() || s.value <= incumbent_) return;
  // The neighbourhood of every new incumbent: it often holds a better one.
  const Selection best = strategy_.neighbourhood ? exchange_search(p_, s) : s;
  incumbent_ = best.value;
  out_.best = best;
  anchor_ = Eigen::VectorXd::Zero(p_.n());
  for (int i : best.members) anchor_[i] = 1.0;
  if (relax_) relax_->set_anchor(anchor_);
  if (out_.first_seconds < 0) {
    out_.first_seconds = elapsed();
    out_.first_value = best.value;
  }
}

void Search::first_selections() {
  if (!searchable()) return;
  // A first selection from the plain relaxation, before the costlier
  // factorisations that tighten it.
  const int n = p_.n();
  RelaxationResult r0 = Relaxation(p_).solve(Fixing(static_cast<size_t>(n), -1), {});
  std::vector<double> score(r0.x.data(), r0.x.data() + n);
  offer(improve_selection(p_, score, r0.lambda));
  if (strategy_.neighbourhood) offer(dive_selection(p_, Fixing(static_cast<size_t>(n), -1)));
  if (incumbent_ == -kInf) offer(improve_selection(p_, p_.value));
}

void Search::set_up_relaxation() {
  const double shift = diagonal_shift(p_.a);
  out_.matrix_psd = shift >= 0;
  out_.shift = std::max(shift, 0.0);
  relax_ = std::make_unique<Relaxation>(p_, out_.shift);
  relax_->set_anchor(anchor_);
  // A per-candidate perturbation tightens the bound further but costs a few
  // passes over the dense matrix: it is bought once the search has spent
  // about its estimated cost, so short searches stay as fast as before.
  // Measured: about 1 GFlop/s for the coordinate passes, 10 for the
  // factorisations that prove the result.
  const PerturbationOptions perturb;
  const double n = p_.n();
  perturb_seconds_ = limits_.perturb_after >= 0 ? limits_.perturb_after
                                                : 2.0 * perturb.sweeps * perturb.rank * n * n / 1e9 + n * n * n / 1e10;
  perturbed_ = !out_.matrix_psd;
}

void Search::maybe_perturb() {
  if (perturbed_ || elapsed() < perturb_seconds_) return;
  perturbed_ = true;
  const int n = p_.n();
  Eigen::VectorXd d = diagonal_perturbation(p_.a, Eigen::VectorXd::Ones(n), PerturbationOptions{});
  if (d.size() == n && d.sum() > out_.shift * n) {
    out_.shift = d.sum() / n;
    relax_ = std::make_unique<Relaxation>(p_, std::move(d));
    relax_->set_anchor(anchor_);
  }
}

// Whether the search ends before the next node, with out_.stop set.
bool Search::stops() {
  const double top = open_.top()->bound;
  if (incumbent_ > -kInf && relative_gap(top, incumbent_, spread_) <= tol_) {
    out_.stop = (top <= incumbent_) ? Stop::Proven : Stop::GapReached;
    return true;
  }
  // The root is always solved, so that a limit of 0 still yields a selection.
  if (out_.nodes > 0 && out_.nodes >= limits_.nodes) {
    out_.stop = Stop::NodeLimit;
    return true;
  }
  if (out_.nodes > 0 && elapsed() >= limits_.seconds) {
    out_.stop = Stop::TimeLimit;
    return true;
  }
  return false;
}

void Search::neighbourhood(const Node& node, const RelaxationResult& r) {
  // The swap search costs about as much as a node; after the first nodes it
  // runs on every tenth.
  if (out_.nodes > 100 && out_.nodes % 10 != 0) return;
  std::vector<double> score(r.x.data(), r.x.data() + p_.n());
  offer(improve_selection(p_, score, r.lambda));
  if (strategy_.neighbourhood) offer(dive_selection(p_, node.fix));
}

// Reduced-gain fixing: a candidate whose flip alone settles the node is fixed
// for the whole subtree; the settled part keeps its bound. The same bounds
// start each child's estimate: the child whose candidate goes against the
// relaxation usually starts far lower.
Flips Search::fix_by_flips(Node& node, const RelaxationResult& r) {
  Flips flips;
  flips.bound.assign(static_cast<size_t>(p_.n()), kInf);
  flips.side.assign(static_cast<size_t>(p_.n()), -1);
  for (const auto& f : relax_->flip_bounds(node.fix, r.dual_x, r.dual_s, r.dual_mu)) {
    flips.bound[static_cast<size_t>(f.candidate)] = f.bound;
    flips.side[static_cast<size_t>(f.candidate)] = static_cast<int8_t>(1 - f.fix_to);
    if (!settles(f.bound)) continue;
    node.fix[static_cast<size_t>(f.candidate)] = f.fix_to;
    if (f.bound > incumbent_) closed_bound_ = std::max(closed_bound_, f.bound);
  }
  return flips;
}

void Search::process(Node& node) {
  if (strategy_.floor_bound) floor_.fix_out(node.fix);
  if (floor_.excludes(node.fix)) return;  // no selection of the node fits
  // The floor's value bound costs a sort where the relaxation costs dense
  // products: a node it settles needs no relaxation.
  if (strategy_.floor_bound) {
    node.bound = std::min(node.bound, floor_.value_bound(node.fix));
    if (settles(node.bound)) {
      if (node.bound > incumbent_) closed_bound_ = std::max(closed_bound_, node.bound);
      return;
    }
  }
  maybe_perturb();
  // Until a selection is known, the limit may be what rules the node out.
  if ((out_.nodes == 1 || incumbent_ == -kInf) && floor_.convex_excludes(node.fix, relax_->perturbation())) return;
  const RelaxationResult r = relax_->solve(node.fix, node.work, [this](double b) { return settles(b); });
  const double bound = std::min(node.bound, r.bound);
  if (bound > -kInf) neighbourhood(node, r);
  if (bound <= incumbent_) return;
  if (relative_gap(bound, incumbent_, spread_) <= tol_) {
    closed_bound_ = std::max(closed_bound_, bound);
    return;
  }
  const Flips flips = fix_by_flips(node, r);
  branch(node, r, bound, flips);
}

void Search::branch(const Node& node, const RelaxationResult& r, double bound, const Flips& flips) {
  // Branch on the free candidate whose relaxed share is most fractional.
  int pick = -1;
  double frac = -1;
  for (int i = 0; i < p_.n(); ++i) {
    if (node.fix[static_cast<size_t>(i)] != -1) continue;
    const double f = std::min(r.x[i], 1.0 - r.x[i]);
    if (f > frac) {
      frac = f;
      pick = i;
    }
  }
  if (pick < 0) return;  // a leaf: its only selection was offered above
  if (strategy_.classes) {
    std::vector<int> free;
    for (int i : classes_.members[static_cast<size_t>(classes_.class_of[static_cast<size_t>(pick)])])
      if (node.fix[static_cast<size_t>(i)] == -1) free.push_back(i);
    if (free.size() > 1) {
      push_class_children(node, r, bound, free);
      return;
    }
  }
  if (strategy_.on_branch) strategy_.on_branch(node.fix, {pick});
  // The side the flip bound covers: out when the bound's best set holds pick.
  for (int8_t side : {int8_t(1), int8_t(0)}) {
    auto child = std::make_shared<Node>();
    child->bound = bound;
    if (side == flips.side[static_cast<size_t>(pick)])
      child->bound = std::min(bound, flips.bound[static_cast<size_t>(pick)]);
    child->fix = node.fix;
    child->fix[static_cast<size_t>(pick)] = side;
    child->work = r.work;
    open_.push(child);
  }
}

// One child for each count of the class's free members that the node can
// take: the most valuable ones in, the rest out. Any selection of the node
// has one as good within these children, its class members swapped for
// more valuable ones at the same coancestry.
void Search::push_class_children(const Node& node, const RelaxationResult& r, double bound,
                                 const std::vector<int>& free) {
  if (strategy_.on_branch) strategy_.on_branch(node.fix, free);
  const FixingCount count = count_fixing(node.fix, p_.nx);
  const int size = static_cast<int>(free.size());
  const int lo = std::max(0, count.open - (count.free - size));
  const int hi = std::min(size, count.open);
  for (int c = lo; c <= hi; ++c) {
    auto child = std::make_shared<Node>();
    child->bound = bound;
    child->fix = node.fix;
    for (int a = 0; a < size; ++a) child->fix[static_cast<size_t>(free[static_cast<size_t>(a)])] = a < c ? 1 : 0;
    child->work = r.work;
    open_.push(child);
  }
}

void Search::report() {
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start_).count();
  if (!progress_ || wall < next_report_) return;
  next_report_ = wall + progress_every_;
  Progress pr;
  pr.nodes = out_.nodes;
  pr.open = static_cast<long long>(open_.size());
  pr.has_best = incumbent_ > -kInf;
  pr.best = incumbent_;
  pr.bound = global_bound();
  pr.gap = pr.has_best ? relative_gap(pr.bound, incumbent_, spread_) : kInf;
  pr.seconds = elapsed();
  progress_(pr);
}

SearchResult Search::run() {
  first_selections();
  set_up_relaxation();
  if (searchable()) {
    auto root = std::make_shared<Node>();
    root->bound = kInf;
    root->fix.assign(static_cast<size_t>(p_.n()), -1);
    open_.push(root);
  }
  out_.stop = Stop::Proven;
  while (!open_.empty() && !stops()) {
    std::shared_ptr<Node> node = open_.top();
    open_.pop();
    ++out_.nodes;
    process(*node);
    report();
  }
  out_.seconds = elapsed();
  if (incumbent_ == -kInf) {
    out_.bound = open_.empty() ? -kInf : open_.top()->bound;
    out_.gap = kInf;
    return out_;
  }
  out_.bound = global_bound();
  out_.gap = relative_gap(out_.bound, incumbent_, spread_);
  return out_;
}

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
  if (std::isinf(bound)) return kInf;  // no bound known yet
  const double denom = std::max(std::abs(bound), spread);
  return denom > 0 ? diff / denom : kInf;
}

SearchResult search(const Problem& p, const Limits& limits, const std::function<void(const Progress&)>& progress,
                    double progress_every) {
  Search s(p, limits, progress, progress_every);
  return s.run();
}

}  // namespace quorv
