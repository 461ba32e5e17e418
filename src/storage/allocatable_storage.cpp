#include "storage/allocatable_storage.h"

#include <limits>

namespace storage {

[[noreturn]] void index_fault(const char* name, int64_t index, int64_t lo, int64_t hi) {
  throw textio::TextError(std::string("index ") + std::to_string(index) + " outside array " + name + "(" +
                          std::to_string(lo) + ":" + std::to_string(hi) + ")");
}

[[noreturn]] void allocation_fault(const char* name, int64_t count) {
  throw textio::TextError(std::string("insufficient memory to allocate array ") + name + " of " +
                          std::to_string(count) + " elements");
}

void SharedMatrix::allocate(int32_t n) {
  const int64_t count = static_cast<int64_t>(n) * n;
  try {
    std::vector<double> fresh(static_cast<size_t>(count > 0 ? count : 0));
    v_.swap(fresh);
  } catch (const std::bad_alloc&) {
    allocation_fault(name_, count);
  } catch (const std::length_error&) {
    allocation_fault(name_, count);
  }
  n_ = n;
  allocated_ = true;
}

void SharedMatrix::release() {
  std::vector<double>().swap(v_);
  n_ = 0;
  allocated_ = false;
}

int32_t pedigree_capacity(int32_t nt, int32_t nx) {
  const int64_t r = static_cast<int64_t>(nx) + 10;
  const int64_t maxn = static_cast<int64_t>(nt) + 10 + r + (r * r - r) / 2;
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
  if (rows <= MAXN) return;
  FEMALE.grow(rows);
  MALE.grow(rows);
  FX.grow(rows);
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
