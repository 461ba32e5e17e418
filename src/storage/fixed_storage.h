// The shared scalars: NARGS (set once by start-up) and MAXN (set once per run
// by the storage set-up). Both start at 0.
#pragma once
#include <cstdint>

namespace storage {

inline int16_t NARGS = 0;
inline int32_t MAXN = 0;

}  // namespace storage
