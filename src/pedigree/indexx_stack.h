// The index sort with the size of its segment stack as a parameter, so that
// the stack-exhausted stop can be exercised without 2^28 keys. INDEXX(n) is
// indexx_with_stack(n, 50).
#pragma once
#include <cstdint>

namespace pedigree {
void indexx_with_stack(int32_t n, int32_t nstack);
}
