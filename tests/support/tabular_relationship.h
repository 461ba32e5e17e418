// The numerator relationship matrix by the tabular method: an independent
// reference for the tests of the pedigree procedures and the solver programs.
//
// Contract: records are numbered 1..n in pedigree order (a parent before its
// progeny); mother[i] and father[i] are record numbers, 0 for unknown, and
// index 0 of both vectors is unused. Returns the dense (n+1) x (n+1) matrix,
// row and column 0 unused. O(n^2) time and memory: for small pedigrees only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

template <typename Parent>
std::vector<std::vector<double>> tabular_relationship(const std::vector<Parent>& mother,
                                                      const std::vector<Parent>& father) {
  const std::size_t n = mother.empty() ? 0 : mother.size() - 1;
  std::vector<std::vector<double>> a(n + 1, std::vector<double>(n + 1, 0.0));
  for (std::size_t i = 1; i <= n; ++i) {
    const auto f = static_cast<std::size_t>(mother[i]), m = static_cast<std::size_t>(father[i]);
    for (std::size_t j = 1; j < i; ++j) {
      double v = 0.0;
      if (f > 0) v += 0.5 * a[j][f];
      if (m > 0) v += 0.5 * a[j][m];
      a[i][j] = a[j][i] = v;
    }
    a[i][i] = 1.0 + (f > 0 && m > 0 ? 0.5 * a[f][m] : 0.0);
  }
  return a;
}

}  // namespace testing_support
