/*
 * Replaces every global operator new and delete with malloc and free, and checks each new against
 * one thread-local threshold. A FailingAllocations guard sets the threshold and restores the one
 * it replaced, so nested guards unwind in reverse order. The throwing forms raise std::bad_alloc
 * at or above the threshold, and the nothrow forms return null there instead.
 */
#include "support/failing_allocations.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {

// The smallest request that fails on this thread; the largest size: none.
thread_local std::size_t fail_from = std::numeric_limits<std::size_t>::max();

// A zero-byte request is raised to one byte, so a null result from malloc always means failure.
void* allocate(std::size_t bytes) {
  if (bytes >= fail_from) throw std::bad_alloc();
  if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace testing_support {

// Saving the earlier threshold lets an inner, smaller guard end without lifting an outer one.
FailingAllocations::FailingAllocations(std::size_t bytes) : previous_(fail_from) { fail_from = bytes; }
FailingAllocations::~FailingAllocations() { fail_from = previous_; }

}  // namespace testing_support

void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }
// Every form of new here gets its memory from malloc, so every delete hands it back to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  // Same threshold as the throwing forms, but failure is reported as null.
  if (bytes >= fail_from) return nullptr;
  return std::malloc(bytes == 0 ? 1 : bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
