/*
 * Computes 1 + inbreeding for each needed record in number order, so each parent's fx is set
 * before its progeny need it. A record with two known parents gets the sum of w_j^2 D_j over
 * itself and its ancestors j, where w_j collects half of each progeny's weight along every path.
 */
#include "filesocp/inbreeding.h"

#include <cstddef>
#include <queue>

namespace filesocp {

std::vector<double> fx_values(const std::vector<int>& female, const std::vector<int>& male,
                              const std::vector<char>& needed) {
  const std::size_t n = female.size();
  std::vector<double> fx(n, 0.0), d(n, 0.0), weight(n, 0.0);
  std::vector<char> queued(n, 0);
  std::priority_queue<int> ancestors;  // largest number first: progeny before parents
  int previous = 0;
  for (std::size_t idx = 1; idx < n; ++idx) {
    if (!needed[idx]) continue;
    const int i = static_cast<int>(idx);
    d[i] = mendelian_factor(fx, female[i], male[i]);
    if (female[i] == 0 || male[i] == 0) {
      // One parent unknown: no common ancestor, no inbreeding.
      fx[i] = 1.0;
    } else if (previous != 0 && female[i] == female[previous] && male[i] == male[previous]) {
      fx[i] = fx[previous];  // full sibs share their inbreeding
    } else {
      double aii = 0.0;
      weight[i] = 1.0;
      ancestors.push(i);
      queued[i] = 1;
      // Popping the largest number first means every traced progeny of j has added its half to
      // weight[j] before j is popped, and queued keeps a parent reached by two paths in the queue
      // once.
      while (!ancestors.empty()) {
        const int j = ancestors.top();
        ancestors.pop();
        const double w = weight[j];
        aii += w * w * d[j];
        for (int parent : {female[j], male[j]}) {
          if (parent == 0) continue;
          if (!queued[parent]) {
            queued[parent] = 1;
            ancestors.push(parent);
          }
          weight[parent] += 0.5 * w;
        }
        // Cleared so the next record's trace starts again from zero weights.
        weight[j] = 0.0;
        queued[j] = 0;
      }
      fx[i] = aii;
    }
    previous = i;
  }
  return fx;
}

}  // namespace filesocp
