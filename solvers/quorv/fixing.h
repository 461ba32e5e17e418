// A search node's fixings: per candidate -1 free, 0 fixed out, 1 fixed in.
//
// Contract: count_fixing() counts the candidates fixed in and the free ones,
// and `open` is how many more members a selection of the node still needs
// (NX minus those fixed in; negative when too many are fixed in).
#pragma once
#include <cstdint>
#include <vector>

namespace quorv {

using Fixing = std::vector<int8_t>;

struct FixingCount {
  int fixed_in = 0;
  int free = 0;
  int open = 0;
  // Whether some selection of NX can still honour the fixings.
  bool completable() const { return open >= 0 && free >= open; }
};

inline FixingCount count_fixing(const Fixing& fix, int nx) {
  FixingCount c;
  for (int8_t f : fix) {
    c.fixed_in += (f == 1);
    c.free += (f == -1);
  }
  c.open = nx - c.fixed_in;
  return c;
}

}  // namespace quorv
