/*
 * Allocates, grows and releases the shared arrays declared in the header, and turns storage
 * problems into TextError exceptions whose messages name the array, its element count and size.
 * pedigree_capacity derives the pedigree row count MAXN from the record count and census size and
 * refuses values beyond 32 bits; pedigree_storage sizes FEMALE, MALE and FX from it. grow_pedigree
 * only ever enlarges those three and keeps MAXN equal to their new bound, and release_all frees
 * everything and sets MAXN back to 0. within_reach compares a large byte count with the memory and
 * swap the kernel reports as free.
 */
#include "storage/allocatable_storage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

namespace storage {

[[noreturn]] void index_fault(const char* name, int64_t index, int64_t lo, int64_t hi) {
  throw textio::TextError(std::string("index ") + std::to_string(index) + " outside array " + name + "(" +
                          std::to_string(lo) + ":" + std::to_string(hi) + ")");
}

namespace {

std::string elements(int64_t count, size_t element_bytes) {
  return std::to_string(count) + " elements of " + std::to_string(element_bytes) + " bytes";
}

// Bytes as a user reads them: 8589934592 gives "8.6 GB".
std::string gigabytes(long double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1Lf GB", bytes / 1e9L);
  return text;
}

// A value in kB from /proc/meminfo ("MemAvailable:   123456 kB"); -1 when absent.
int64_t meminfo_kb(const std::string& text, const std::string& key) {
  // Matching a newline before the key finds whole keys only; the caller prepends a newline so the
  // first line qualifies too.
  const size_t at = text.find("\n" + key + ":");
  if (at == std::string::npos) return -1;
  // key.size() + 2 skips the newline, the key and the colon; strtoll skips the blanks and stops at
  // " kB".
  return std::strtoll(text.c_str() + at + key.size() + 2, nullptr, 10);
}

}  // namespace

[[noreturn]] void allocation_fault(const char* name, int64_t count, size_t element_bytes) {
  // Worked in long double so the product cannot overflow while the message is built.
  const long double bytes = static_cast<long double>(count) * static_cast<long double>(element_bytes);
  throw textio::TextError(std::string("insufficient memory to allocate array ") + name + ": " +
                          elements(count, element_bytes) + ", " + gigabytes(bytes));
}

[[noreturn]] void size_overflow(const char* name, int64_t count, size_t element_bytes) {
  throw textio::TextError(std::string("array size calculation overflows: array ") + name + " of " +
                          elements(count, element_bytes));
}

bool within_reach(uint64_t bytes) {
  // Small arrays never decide a run; the machine is asked only about large ones.
  constexpr uint64_t kLarge = uint64_t{256} << 20;
  // kLarge is 256 MiB, 268435456 bytes.
  if (bytes < kLarge) return true;
  std::ifstream in("/proc/meminfo");
  // Where /proc/meminfo cannot be read, or lacks MemAvailable, the request is let through.
  if (!in) return true;
  const std::string text = "\n" + std::string(std::istreambuf_iterator<char>(in), {});
  const int64_t available = meminfo_kb(text, "MemAvailable");
  if (available < 0) return true;
  // An absent SwapFree, -1, counts as 0.
  const int64_t swap = std::max<int64_t>(meminfo_kb(text, "SwapFree"), 0);
  // Compared in kB: e.g. 8589934592 bytes is 8388608 kB and fits when free memory plus free swap
  // reaches that.
  return bytes / 1024 <= static_cast<uint64_t>(available + swap);
}

void SharedMatrix::allocate(int32_t n) {
  // Non-positive n gives no elements; side * side is computed in 64 bits.
  const int64_t side = n > 0 ? n : 0;
  v_ = fresh_elements<double>(name_, side * side);
  n_ = n;
  allocated_ = true;
}

void SharedMatrix::release() {
  // Swapping with an empty vector frees the memory, which clear() would keep.
  std::vector<double>().swap(v_);
  n_ = 0;
  allocated_ = false;
}

int32_t pedigree_capacity(int32_t nt, int32_t nx) {
  const int64_t r = static_cast<int64_t>(nx) + 10;
  // r(r+1)/2 is written as r + (r*r - r)/2 in 64 bits; e.g. nt 100, nx 40: r 50, maxn 100 + 10 +
  // 50 + 1225 = 1385.
  const int64_t maxn = static_cast<int64_t>(nt) + 10 + r + (r * r - r) / 2;
  // A negative result catches negative inputs as well as values past the 32-bit range.
  if (maxn > std::numeric_limits<int32_t>::max() || maxn < 0)
    throw textio::TextError("array size calculation overflows: pedigree capacity for " + std::to_string(nt) +
                            " records and census size " + std::to_string(nx));
  return static_cast<int32_t>(maxn);
}

void storage_setup(int32_t nt, int32_t nx) {
  record_storage(nt);
  pedigree_storage(nt, nx);
}

void record_storage(int32_t nt) {
  INDID.allocate(1, nt);
  FEMALEID.allocate(1, nt);
  MALEID.allocate(1, nt);
  EBV.allocate(1, nt);
  MINC.allocate(1, nt);
  MAXC.allocate(1, nt);
  PROPORTION.allocate(1, nt);
  FREQ.allocate(1, nt);
  FAMILY.allocate(1, nt);
}

void pedigree_storage(int32_t nt, int32_t nx) {
  MAXN = pedigree_capacity(nt, nx);
  FEMALE.allocate(1, MAXN);
  MALE.allocate(1, MAXN);
  FX.allocate(0, MAXN);  // value-initialised: every entry 0.0
}

void grow_pedigree(int32_t rows) {
  // Never shrinks: a request at or below MAXN does nothing.
  if (rows <= MAXN) return;
  FEMALE.grow(rows);
  MALE.grow(rows);
  FX.grow(rows);
  // MAXN is set last, once all three arrays reach the new bound.
  MAXN = rows;
}

void release_all() {
  for (auto* a : {&INDID, &FEMALEID, &MALEID, &FAMILY}) a->release();
  for (auto* a : {&EBV, &MAXC, &MINC, &PROPORTION, &ARR, &WKSP, &DECIMAL}) a->release();
  for (auto* a : {&FEMALE, &MALE, &OBS, &INDX}) a->release();
  FX.release();
  FREQ.release();
  A.release();
  MAXN = 0;
}

}  // namespace storage
