// The recoding: each parent identifier becomes the record number of the last
// earlier record with that identifier. A map of the identifiers met so far
// (the last occurrence wins) gives the same numbers as comparing every
// earlier record, in time linear in NT.
#include <string_view>
#include <unordered_map>

#include "storage/allocatable_storage.h"
#include "tavro/pedigree_check_forms.h"

namespace tavro::pedigree_check {
namespace {

constexpr int32_t kNotFound = -999999;

}  // namespace

void recode_pedigree(Run& run, Counters& counts) {
  // Keys view the identifiers in INDID, which stays put for the whole run.
  std::unordered_map<std::string_view, int32_t> earlier;
  earlier.reserve(static_cast<size_t>(run.NT));

  for (int32_t i = 1; i <= run.NT; ++i) {
    minimum_test(run, i, counts);
    const std::string_view mother = trimmed(storage::FEMALEID(i));
    const std::string_view father = trimmed(storage::MALEID(i));
    int32_t female = mother == "0" ? 0 : kNotFound;
    int32_t male = father == "0" ? 0 : kNotFound;
    // As soon as one parent is known, both are looked up: a "0" parent then
    // takes the number of an earlier individual named "0", if there is one.
    if (mother != "0" || father != "0") {
      if (auto it = earlier.find(mother); it != earlier.end()) female = it->second;
      if (auto it = earlier.find(father); it != earlier.end()) male = it->second;
    }
    storage::FEMALE(i) = female;
    storage::MALE(i) = male;
    if (female == kNotFound) {
      bump(counts.ERRN);
      individual_message(run, storage::INDID(i), ": Female parent ", mother, " missing or out of order");
    }
    if (male == kNotFound) {
      bump(counts.ERRN);
      individual_message(run, storage::INDID(i), ": Male parent ", father, " missing or out of order");
    }
    // Only now is record i an earlier record, so no one is its own parent.
    earlier.insert_or_assign(trimmed(storage::INDID(i)), i);
  }
}

}  // namespace tavro::pedigree_check
