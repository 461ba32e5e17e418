#include "quorv/classes.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

namespace quorv {
namespace {

// Equal relationships to every candidate but the two themselves.
bool interchangeable(const Problem& p, int i, int j) {
  if (p.a(i, i) != p.a(j, j)) return false;
  const double* ci = p.a.col(i).data();
  const double* cj = p.a.col(j).data();
  for (int k = 0; k < p.n(); ++k)
    if (k != i && k != j && ci[k] != cj[k]) return false;
  return true;
}

}  // namespace

Classes interchangeable_classes(const Problem& p) {
  const int n = p.n();
  // Members of a class share the diagonal and the sum of their row off the
  // diagonal (up to the rounding of the sum's order): only candidates close
  // in both are compared element by element.
  std::vector<std::tuple<double, double, int>> key;
  for (int i = 0; i < n; ++i) key.emplace_back(p.a(i, i), p.a.col(i).sum() - p.a(i, i), i);
  std::sort(key.begin(), key.end());
  Classes out;
  out.class_of.assign(static_cast<size_t>(n), -1);
  for (size_t a = 0; a < key.size();) {
    size_t b = a + 1;
    const double sum = std::get<1>(key[a]);
    while (b < key.size() && std::get<0>(key[b]) == std::get<0>(key[a]) &&
           std::get<1>(key[b]) - sum <= 1e-9 * (1.0 + std::abs(sum)))
      ++b;
    for (size_t u = a; u < b; ++u) {
      const int i = std::get<2>(key[u]);
      if (out.class_of[static_cast<size_t>(i)] >= 0) continue;
      const int id = static_cast<int>(out.members.size());
      out.members.push_back({i});
      out.class_of[static_cast<size_t>(i)] = id;
      for (size_t w = u + 1; w < b; ++w) {
        const int j = std::get<2>(key[w]);
        if (out.class_of[static_cast<size_t>(j)] < 0 && interchangeable(p, i, j)) {
          out.members.back().push_back(j);
          out.class_of[static_cast<size_t>(j)] = id;
        }
      }
    }
    a = b;
  }
  for (auto& m : out.members)
    std::sort(m.begin(), m.end(), [&](int x, int y) {
      const double vx = p.value[static_cast<size_t>(x)], vy = p.value[static_cast<size_t>(y)];
      return vx != vy ? vx > vy : x < y;
    });
  return out;
}

}  // namespace quorv
