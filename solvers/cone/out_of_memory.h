// A failed allocation told the way a user can act on: what could not be
// allocated and how large it was. The engine's large blocks (the file's text,
// the factors of the linear systems, the working set's matrix) are allocated
// through allocating(), so the solver program can name the one that failed.
#pragma once
#include <new>
#include <stdexcept>
#include <string>

namespace cone {

class OutOfMemory : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "1.5 GB", "320 kB", "12 bytes".
std::string byte_size(double bytes);

// Throws OutOfMemory: "could not allocate <what> (<size>)".
[[noreturn]] void out_of_memory(const std::string& what, double bytes);

// Runs `allocate`, turning a std::bad_alloc into OutOfMemory for `what` of `bytes`.
template <class F>
auto allocating(const std::string& what, double bytes, F&& allocate) -> decltype(allocate()) {
  try {
    return allocate();
  } catch (const std::bad_alloc&) {
    out_of_memory(what, bytes);
  }
}

}  // namespace cone
