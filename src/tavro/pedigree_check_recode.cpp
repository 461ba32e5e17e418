// The recoding: each parent identifier becomes the record number of the last
// earlier record with that identifier. An index of the identifiers met so far
// (the last occurrence wins) gives the same numbers as comparing every
// earlier record, in time linear in NT.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "storage/allocatable_storage.h"
#include "tavro/pedigree_check_forms.h"
#include "textio/text.h"

namespace tavro::pedigree_check {
namespace {

constexpr int32_t kNotFound = -999999;

// Open addressing over record numbers: one flat table sized once, so a
// million records cost no allocation each and few cache misses. A slot keeps
// part of the identifier's hash, so texts are compared only on a likely match.
class IdentifierIndex {
 public:
  explicit IdentifierIndex(int32_t records) {
    size_t capacity = 16;
    while (capacity < 2 * static_cast<size_t>(records)) capacity <<= 1;
    slots_.resize(capacity);
    mask_ = capacity - 1;
  }

  // The record number last put under `id`, or 0.
  int32_t find(std::string_view id) const {
    const size_t h = std::hash<std::string_view>{}(id);
    for (size_t s = h & mask_;; s = (s + 1) & mask_) {
      const Slot& slot = slots_[s];
      if (slot.record == 0) return 0;
      if (slot.tag == tag_of(h) && key(slot.record) == id) return slot.record;
    }
  }

  // Files record `record` under its identifier, replacing an earlier record
  // of the same identifier.
  void put(int32_t record) {
    const std::string_view id = key(record);
    const size_t h = std::hash<std::string_view>{}(id);
    for (size_t s = h & mask_;; s = (s + 1) & mask_) {
      Slot& slot = slots_[s];
      if (slot.record == 0 || (slot.tag == tag_of(h) && key(slot.record) == id)) {
        slot = {tag_of(h), record};
        return;
      }
    }
  }

 private:
  struct Slot {
    uint32_t tag = 0;
    int32_t record = 0;  // 0: empty
  };
  static uint32_t tag_of(size_t h) { return static_cast<uint32_t>(h >> 32); }
  static std::string_view key(int32_t record) { return textio::rtrim_view(storage::INDID(record)); }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

}  // namespace

void recode_pedigree(Run& run, Counters& counts) {
  IdentifierIndex earlier(run.NT);
  for (int32_t i = 1; i <= run.NT; ++i) {
    minimum_test(run, i, counts);
    const std::string_view mother = textio::rtrim_view(storage::FEMALEID(i));
    const std::string_view father = textio::rtrim_view(storage::MALEID(i));
    int32_t female = mother == "0" ? 0 : kNotFound;
    int32_t male = father == "0" ? 0 : kNotFound;
    // As soon as one parent is known, both are looked up: a "0" parent then
    // takes the number of an earlier individual named "0", if there is one.
    if (mother != "0" || father != "0") {
      if (const int32_t j = earlier.find(mother)) female = j;
      if (const int32_t j = earlier.find(father)) male = j;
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
    earlier.put(i);
  }
}

}  // namespace tavro::pedigree_check
