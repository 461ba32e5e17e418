// The recoding: each parent identifier becomes the record number of the last
// earlier record with that identifier. An index of the identifiers met so far
// (the last occurrence wins) gives the same numbers as comparing every
// earlier record, in time linear in NT.
//
// The same index finds repeated identifiers. A repeat passes with a warning
// (parents refer to its later record), but a tree that is a candidate in two
// records is refused: the selection would count it as two unrelated trees
// and understate the group's coancestry. An individual named "0" is refused,
// since "0" is the code for an unknown parent.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/allocatable_storage.h"
#include "tavro/pedigree_check_forms.h"
#include "textio/number_forms.h"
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

  struct Slot {
    uint32_t tag = 0;
    int32_t record = 0;  // the last record of the identifier; 0: empty
  };

  // The slot of `id`: its records, or an empty slot when it was not met yet.
  const Slot& find(std::string_view id) const { return slots_[position(id, std::hash<std::string_view>{}(id))]; }

  // The slot of `id`, to file a record in: its records so far, or the empty
  // slot where they go. It stays valid while the index lives (the table never
  // grows), so one probe serves both the look-up and the filing.
  Slot& slot_for(std::string_view id) {
    const size_t h = std::hash<std::string_view>{}(id);
    Slot& slot = slots_[position(id, h)];
    slot.tag = tag_of(h);
    return slot;
  }

 private:
  // The slot that holds `id` (hash `h`), or the empty slot where it would go.
  size_t position(std::string_view id, size_t h) const {
    for (size_t s = h & mask_;; s = (s + 1) & mask_) {
      const Slot& slot = slots_[s];
      if (slot.record == 0 || (slot.tag == tag_of(h) && key(slot.record) == id)) return s;
    }
  }

  static uint32_t tag_of(size_t h) { return static_cast<uint32_t>(h >> 32); }
  static std::string_view key(int32_t record) { return textio::rtrim_view(storage::INDID(record)); }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

// The data file's line of record i: the records follow the header line one
// to a line, and the reading pass ends on the last of them.
long data_line(const Run& run, int32_t i) {
  const long last = run.data ? run.data->line_number() : 0;
  const long header = last > run.NT ? last - run.NT : 1;
  return header + i;
}

// Record i under an identifier last met in record `before`: a warning, or an
// error when i and an earlier record of it, `candidate`, are both candidates.
void repeated_identifier(Run& run, int32_t i, int32_t before, int32_t candidate, Counters& counts) {
  const std::string_view id = textio::rtrim_view(storage::INDID(i));
  const std::string record = textio::int_min(i);
  if (storage::MAXC(i) > 0.0f && candidate != 0) {
    bump(counts.ERRN);
    individual_note(
        run, "*** Individual " + std::string(id) + ":",
        " candidate in records " + textio::int_min(candidate) + " and " + record + " -- would count as two trees");
  } else {
    individual_note(
        run, "*** Warning -- Individual " + std::string(id),
        " repeated in records " + textio::int_min(before) + " and " + record + "; parents use record " + record);
  }
}

// A known parent is the last earlier record of its identifier.
int32_t parent_number(const IdentifierIndex& earlier, std::string_view parent) {
  if (parent == "0") return 0;
  const int32_t j = earlier.find(parent).record;
  return j != 0 ? j : kNotFound;
}

}  // namespace

void recode_pedigree(Run& run, Counters& counts) {
  IdentifierIndex earlier(run.NT);
  // For each record, the last candidate among the records of its identifier
  // up to it (0: none); read only for a repeat, so the index's slots stay small.
  std::vector<int32_t> last_candidate(static_cast<size_t>(run.NT) + 1, 0);
  for (int32_t i = 1; i <= run.NT; ++i) {
    minimum_test(run, i, counts);
    const std::string_view id = textio::rtrim_view(storage::INDID(i));
    // The slot that record i is filed in, looked up before the filing. A
    // record named "0" is never filed, so "0" keeps meaning an unknown parent.
    IdentifierIndex::Slot* own = nullptr;
    if (id == "0") {
      bump(counts.ERRN);
      individual_note(run, "*** Individual 0",
                      " on line " + std::to_string(data_line(run, i)) + ": 0 is the code for an unknown parent");
    } else {
      own = &earlier.slot_for(id);
      const int32_t before = own->record;
      const int32_t candidate = before != 0 ? last_candidate[static_cast<size_t>(before)] : 0;
      if (before != 0) repeated_identifier(run, i, before, candidate, counts);
      last_candidate[static_cast<size_t>(i)] = storage::MAXC(i) > 0.0f ? i : candidate;
    }
    const std::string_view mother = textio::rtrim_view(storage::FEMALEID(i));
    const std::string_view father = textio::rtrim_view(storage::MALEID(i));
    const int32_t female = parent_number(earlier, mother);
    const int32_t male = parent_number(earlier, father);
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
    if (own != nullptr) own->record = i;
  }
}

}  // namespace tavro::pedigree_check
