// The quick check: identifiers must be the integers 1, 2, 3, ... in file
// order, and parent identifiers are taken as record numbers directly. Each
// identifier message is written once; counters and parents go on for every
// record. A parent number that is not 0 or an earlier record is refused here,
// since the relationship and inbreeding steps index by it unchecked in order.
#include <optional>
#include <string>
#include <string_view>

#include "storage/allocatable_storage.h"
#include "tavro/pedigree_check_forms.h"
#include "textio/free_layout.h"
#include "textio/free_read.h"
#include "textio/number_forms.h"
#include "textio/text.h"
#include "textio/text_error.h"

namespace tavro::pedigree_check {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The first free-format value of a text, read as an integer: nothing when the
// text holds no value or its first value is not an integer.
std::optional<int32_t> integer_of(std::string_view text) {
  size_t b = 0;
  while (b < text.size() && is_blank(text[b])) ++b;
  size_t e = b;
  while (e < text.size() && !is_blank(text[e]) && text[e] != ',' && text[e] != '/') ++e;
  if (e == b) return std::nullopt;
  int32_t v = 0;
  if (!textio::parse_i32(text.substr(b, e - b), v)) return std::nullopt;
  return v;
}

// A parent identifier must read as an integer; otherwise the run ends with
// the text layer's conversion error.
int32_t parent_number(const Run& run, int32_t i, const char* which, std::string_view id) {
  if (std::optional<int32_t> v = integer_of(id)) return *v;
  throw textio::TextError(
      "conversion error: " + std::string(which) + " parent \"" + std::string(textio::rtrim_view(id)) +
      "\" of individual \"" + std::string(textio::rtrim_view(storage::INDID(i))) + "\" (record " + std::to_string(i) +
      " of data file \"" + textio::rtrim(run.set.DATAFILE) + "\") is not an integer, as the quick check needs");
}

void refuse_parent(Run& run, int32_t i, const char* which, int32_t number, Counters& counts) {
  bump(counts.ERRN);
  textio::FreeLayout msg;
  msg.add(std::string_view("*** Individual "))
      .add(textio::rtrim_view(storage::INDID(i)))
      .add(std::string_view(which))
      .add(textio::int_min(number))
      .add(std::string_view(" is not the number of an earlier record"));
  run.con.free(msg);
}

}  // namespace

void quick_check(Run& run, Counters& counts) {
  for (int32_t i = 1; i <= run.NT; ++i) {
    minimum_test(run, i, counts);
    if (std::optional<int32_t> id = integer_of(textio::rtrim_view(storage::INDID(i)))) {
      if (*id != i) {
        if (counts.NNONCONS == 0)
          run.con.free(textio::FreeLayout().add(
              std::string_view("*** Integer ID numbers are not consecutive -- quick check halted!")));
        bump(counts.NNONCONS);
      }
    } else {
      // An identifier that is no integer is not compared with its record
      // number: the closing message follows in any case.
      if (counts.NNONINT == 0)
        run.con.free(textio::FreeLayout().add(
            std::string_view("*** IND column must be integer value for quick check -- check halted!")));
      bump(counts.NNONINT);
    }
    const int32_t female = parent_number(run, i, "Female", storage::FEMALEID(i));
    const int32_t male = parent_number(run, i, "Male", storage::MALEID(i));
    storage::FEMALE(i) = female;
    storage::MALE(i) = male;
    if (female != 0 && (female < 1 || female >= i)) refuse_parent(run, i, ": Female parent ", female, counts);
    if (male != 0 && (male < 1 || male >= i)) refuse_parent(run, i, ": Male parent ", male, counts);
  }
}

}  // namespace tavro::pedigree_check
