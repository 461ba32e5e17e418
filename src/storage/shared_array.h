// A shared array with a Fortran-style index range lo..hi. Every access is
// checked: an index outside the range ends the program with a TextError
// naming the array and the index, so no stage reads or writes outside an
// array unnoticed. A failed allocation ends the program the same way.
#pragma once
#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "textio/text_error.h"

namespace storage {

[[noreturn]] void index_fault(const char* name, int64_t index, int64_t lo, int64_t hi);

// An allocation of `count` elements of `element_bytes` each for `name` cannot
// be had: throws TextError saying so, with the elements and the bytes.
[[noreturn]] void allocation_fault(const char* name, int64_t count, size_t element_bytes);
// The byte count of such an allocation does not fit in the address space.
[[noreturn]] void size_overflow(const char* name, int64_t count, size_t element_bytes);

// Whether `bytes` more can be had without running the machine out of memory
// (the memory it reports available plus free swap). The pages of an array are
// all written as it is cleared, so an array larger than that would only be
// ended by the system's out-of-memory killer, without a word. True when the
// machine does not say.
bool within_reach(uint64_t bytes);

// The one place where storage is allocated: `count` elements of T, each
// value-initialised (0, 0.0, empty text), for the array or work array `name`.
// A count whose bytes do not fit, more bytes than the machine has, or an
// allocation that fails ends the program with a TextError naming `name`, the
// elements and the bytes; nothing is allocated then.
template <typename T>
std::vector<T> fresh_elements(const char* name, int64_t count) {
  if (count < 0) count = 0;
  const auto n = static_cast<uint64_t>(count);
  if (n > std::vector<T>().max_size()) size_overflow(name, count, sizeof(T));
  if (!within_reach(n * sizeof(T))) allocation_fault(name, count, sizeof(T));
  try {
    return std::vector<T>(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    allocation_fault(name, count, sizeof(T));
  } catch (const std::length_error&) {
    size_overflow(name, count, sizeof(T));
  }
}

template <typename T>
class SharedArray {
 public:
  explicit SharedArray(const char* name) : name_(name) {}

  // Allocates lo..hi, every element value-initialised (0, 0.0, empty text).
  void allocate(int32_t lo, int32_t hi) {
    v_ = fresh_elements<T>(name_, static_cast<int64_t>(hi) - lo + 1);
    lo_ = lo;
    hi_ = hi;
    allocated_ = true;
  }
  // Grows the upper bound to `hi`, keeping the contents (new elements 0).
  void grow(int32_t hi) {
    if (hi <= hi_) return;
    std::vector<T> fresh = fresh_elements<T>(name_, static_cast<int64_t>(hi) - lo_ + 1);
    std::move(v_.begin(), v_.end(), fresh.begin());
    v_.swap(fresh);
    hi_ = hi;
  }
  void release() {
    std::vector<T>().swap(v_);
    allocated_ = false;
    lo_ = 1;
    hi_ = 0;
  }
  bool allocated() const { return allocated_; }
  int32_t lo() const { return lo_; }
  int32_t hi() const { return hi_; }

  T& operator()(int64_t i) {
    if (i < lo_ || i > hi_) index_fault(name_, i, lo_, hi_);
    return v_[static_cast<size_t>(i - lo_)];
  }
  const T& operator()(int64_t i) const {
    if (i < lo_ || i > hi_) index_fault(name_, i, lo_, hi_);
    return v_[static_cast<size_t>(i - lo_)];
  }
  // Unchecked access to the elements, for hot loops that check their range once.
  T* data() { return v_.data(); }
  const char* name() const { return name_; }

 private:
  const char* name_;
  std::vector<T> v_;
  int32_t lo_ = 1;
  int32_t hi_ = 0;
  bool allocated_ = false;
};

// The relationship matrix: n by n doubles, full storage, indices 1..n.
class SharedMatrix {
 public:
  explicit SharedMatrix(const char* name) : name_(name) {}
  void allocate(int32_t n);
  void release();
  bool allocated() const { return allocated_; }
  int32_t n() const { return n_; }
  double& operator()(int64_t i, int64_t j) {
    if (i < 1 || i > n_) index_fault(name_, i, 1, n_);
    if (j < 1 || j > n_) index_fault(name_, j, 1, n_);
    return v_[static_cast<size_t>((i - 1) * n_ + (j - 1))];
  }

 private:
  const char* name_;
  std::vector<double> v_;
  int32_t n_ = 0;
  bool allocated_ = false;
};

}  // namespace storage
