// The two forms of the pedigree check, sharing their error counters and
// message writers. Both fill FEMALE and MALE for rows 1..NT and count what
// they find; check_pedigree (pedigree_check.cpp) writes the opening and
// closing messages and ends the run when anything was counted.
#pragma once
#include <cstdint>
#include <string_view>

#include "tavro/run.h"

namespace tavro::pedigree_check {

// The error counters, 16-bit; they stop at 32,767 rather than wrap, so a
// run with errors always ends with the closing message.
struct Counters {
  int16_t ERRN = 0;      // Minimum above Maximum; parents not found or refused
  int16_t NNONINT = 0;   // quick check: identifiers that are not integers
  int16_t NNONCONS = 0;  // quick check: identifiers unlike their record number
  bool any() const { return ERRN >= 1 || NNONINT >= 1 || NNONCONS >= 1; }
};

void bump(int16_t& counter);

// " *** Individual <id><what>" in the free layout, one line of its own.
void individual_message(Run& run, std::string_view id, std::string_view what);
void individual_message(Run& run, std::string_view id, std::string_view what, std::string_view parent,
                        std::string_view tail);

// A warning or refusal beside the messages above: " " + `head` (which
// names the individual; split over lines only when longer than a line), then
// `tail`, kept whole: after the head when it fits in 80 columns, else on the
// next line after four blanks, so a record number or a phrase is never split.
void individual_note(Run& run, std::string_view head, std::string_view tail);

// Both forms: MINC(I) > MAXC(I) is an error.
void minimum_test(Run& run, int32_t i, Counters& counts);

// PCHK not 0: parents looked up among the earlier records. A repeated
// identifier writes a warning, not counted; a candidate in two records and an
// individual named "0" are errors.
void recode_pedigree(Run& run, Counters& counts);
// PCHK = 0: identifiers taken as record numbers.
void quick_check(Run& run, Counters& counts);

}  // namespace tavro::pedigree_check
