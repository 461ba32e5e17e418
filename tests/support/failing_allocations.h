// Failed allocations on demand, for the tests of what a program says when
// memory runs out: an address-space limit would make such a test depend on
// the machine, this does not.
//
// Linking this file replaces the test program's global operator new and
// delete, plain and nothrow (by malloc and free); they behave as usual unless
// a guard is alive.
#pragma once
#include <cstddef>

namespace testing_support {

// While it lives, every operator new of `bytes` or more on this thread throws
// std::bad_alloc; smaller ones succeed.
class FailingAllocations {
 public:
  explicit FailingAllocations(std::size_t bytes);
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;

 private:
  std::size_t previous_;
};

}  // namespace testing_support
