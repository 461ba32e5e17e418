// The shared arrays, one element per record (1..NT) or per pedigree row
// (1..MAXN; FX from 0). All start unallocated. Texts are held cut at their
// length and behave as blank-padded (compare with textio::same_text).
#pragma once
#include <cstdint>
#include <string>

#include "storage/fixed_storage.h"
#include "storage/shared_array.h"

namespace storage {

inline SharedArray<std::string> INDID("INDID");
inline SharedArray<std::string> FEMALEID("FEMALEID");
inline SharedArray<std::string> MALEID("MALEID");
inline SharedArray<float> EBV("EBV");
inline SharedArray<float> MAXC("MAXC");
inline SharedArray<float> MINC("MINC");
inline SharedArray<std::string> FAMILY("FAMILY");
inline SharedArray<int32_t> FEMALE("FEMALE");
inline SharedArray<int32_t> MALE("MALE");
inline SharedArray<double> FX("FX");
inline SharedArray<float> PROPORTION("PROPORTION");
inline SharedArray<int16_t> FREQ("FREQ");
inline SharedMatrix A("A");
inline SharedArray<int32_t> OBS("OBS");
inline SharedArray<float> ARR("ARR");
inline SharedArray<int32_t> INDX("INDX");
inline SharedArray<float> WKSP("WKSP");
inline SharedArray<float> DECIMAL("DECIMAL");

inline constexpr size_t kIdLength = 256;
inline constexpr size_t kFamilyLength = 512;

// MAXN = NT + 10 + r(r+1)/2 with r = NX + 10, in 32-bit arithmetic.
int32_t pedigree_capacity(int32_t nt, int32_t nx);

// The storage set-up: sets MAXN from NT and NX; allocates INDID, FEMALEID,
// FEMALE, MALEID, MALE, FX, EBV, MINC, MAXC, PROPORTION, FREQ and FAMILY;
// FX(0..MAXN) = 0.0. It is the two steps below, one after the other.
void storage_setup(int32_t nt, int32_t nx);

// Its first step, the arrays of one element per record (1..NT): INDID,
// FEMALEID, MALEID, EBV, MINC, MAXC, PROPORTION, FREQ and FAMILY.
void record_storage(int32_t nt);

// Its second step, the pedigree rows: MAXN from NT and NX; FEMALE and MALE
// (1..MAXN) and FX (0..MAXN, all 0.0). MAXN grows with the square of NX, so
// the data file's reader takes this step only once it knows that the census
// size fits the candidates.
void pedigree_storage(int32_t nt, int32_t nx);

// Makes room for pedigree rows up to `rows` (FEMALE, MALE, FX grow, MAXN
// follows), for more pseudo-offspring than MAXN leaves room for.
void grow_pedigree(int32_t rows);

// Releases every shared array and sets MAXN to 0 (tests start each case afresh).
void release_all();

}  // namespace storage
