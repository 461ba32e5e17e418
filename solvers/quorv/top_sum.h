// The sum of the m largest of n linear functions a_j - s b_j of one
// parameter s, evaluated many times over an interval.
//
// Contract: LinearTopSum(a, b, m, lo, hi)(s) returns that sum exactly for
// every s (-infinity when m exceeds n, 0 when m <= 0). Inside [lo, hi] it
// sums over a subset only: a function that m others exceed at both ends of
// the interval exceeds it everywhere in between (a line below the lower
// envelope of m lines at both ends stays below it), so it is dropped once.
#pragma once
#include <vector>

namespace quorv {

class LinearTopSum {
 public:
  LinearTopSum(std::vector<double> a, std::vector<double> b, int m, double lo, double hi);
  double operator()(double s);

 private:
  static double top(std::vector<double>& h, int m);
  std::vector<double> a_, b_;            // all functions
  std::vector<double> kept_a_, kept_b_;  // those that can count inside [lo, hi]
  std::vector<double> h_;
  int m_;
  double lo_, hi_;
};

}  // namespace quorv
