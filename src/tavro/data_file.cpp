// Steps 5 and 6 of a run: count the data file's records, set up the shared
// storage, read the records, report flagged ones, check the census size.
#include <limits>
#include <string>
#include <string_view>

#include "storage/allocatable_storage.h"
#include "tavro/data_file_checks.h"
#include "tavro/data_file_diagnosis.h"
#include "tavro/endings.h"
#include "tavro/stages.h"
#include "textio/free_read.h"
#include "textio/number_forms.h"
#include "textio/text.h"

namespace tavro {
namespace {

using textio::Item;

// The header is one free-format text value: blank lines before it are passed
// over and the whole of its line is consumed.
void read_header(textio::FileSource& src) {
  std::string header;
  try {
    textio::read_free(src, {Item::text(header, storage::kIdLength)});
  } catch (const textio::TextError& e) {
    throw header_error(e, src.path());
  }
}

// Every line after the header is a record, blank ones included, so that a
// blank line shows up in the reading pass as a missing record. A last line
// without a line end is a line of the source, so both passes count it.
int32_t count_records(textio::FileSource& src) {
  int32_t nt = 0;
  std::string line;
  while (src.next_line(line)) {
    if (nt == std::numeric_limits<int32_t>::max())
      throw textio::TextError("data file \"" + src.path() + "\" holds too many records");
    ++nt;
  }
  return nt;
}

// FAMILY: mother x father, or 0 x the individual itself when the mother is unknown.
void build_family(int32_t i) {
  const std::string_view mother = textio::rtrim_view(storage::FEMALEID(i));
  std::string& family = storage::FAMILY(i);
  if (mother == "0") {
    family.assign("0x");
    family.append(textio::rtrim_view(storage::INDID(i)));
  } else {
    family.assign(mother);
    family.push_back('x');
    family.append(textio::rtrim_view(storage::MALEID(i)));
  }
  if (family.size() > storage::kFamilyLength) family.resize(storage::kFamilyLength);
}

}  // namespace

void read_data_file(Run& run) {
  textio::FileSource& src = *run.data;
  run.con.line();
  run.con.line("*** One moment while we check the data in: ");
  run.con.line("          " + textio::rtrim(run.set.DATAFILE));

  read_header(src);
  run.NT = count_records(src);

  // The pedigree rows grow with the square of the census size: they wait
  // until the records show that the census fits the candidates.
  storage::record_storage(run.NT);

  src.rewind();
  read_header(src);

  const bool unequal = run.set.FLAGTYPE == 1;
  const bool with_minimum = unequal && run.set.MINFLAG != 0;
  const int fields = with_minimum ? 6 : 5;
  const char* fields_named = with_minimum ? "Individual, Mother, Father, Value, Maximum, Minimum"
                                          : "Individual, Mother, Father, Value, Maximum";
  if (!unequal) run.NCAND = 0;
  int32_t nflag = 0;
  long suspect_line = 0;  // the first blank or short line met, for the error message

  // A value left empty between two commas, or cut off by a slash, keeps what
  // the storage set-up gave it: a blank identifier or 0.
  for (int32_t i = 1; i <= run.NT; ++i) {
    const long start = src.line_number();
    float& ebv = storage::EBV(i);
    float& maxc = storage::MAXC(i);
    float& minc = storage::MINC(i);
    try {
      if (with_minimum) {
        textio::read_free(
            src,
            {Item::text(storage::INDID(i), storage::kIdLength), Item::text(storage::FEMALEID(i), storage::kIdLength),
             Item::text(storage::MALEID(i), storage::kIdLength), Item::f32(ebv), Item::f32(maxc), Item::f32(minc)});
      } else {
        textio::read_free(src, {Item::text(storage::INDID(i), storage::kIdLength),
                                Item::text(storage::FEMALEID(i), storage::kIdLength),
                                Item::text(storage::MALEID(i), storage::kIdLength), Item::f32(ebv), Item::f32(maxc)});
        minc = 0.0f;
      }
    } catch (const textio::TextError& e) {
      throw record_error(e, src.path(), i, fields, fields_named, suspect_line, start + 1);
    }
    // A read that ended past the line after the last one passed over a blank
    // line or continued a short record: the file has fewer records than lines.
    if (suspect_line == 0 && src.line_number() > start + 1) suspect_line = start + 1;

    if (!unequal) {
      build_family(i);
      if (maxc > 0.0f) ++run.NCAND;
    }
    if (flag_record(run, i, with_minimum)) ++nflag;
  }

  if (nflag >= 1) {
    run.con.line("*** Please correct " + textio::int_w(nflag, 12) + " records with flagged errors and rerun ***");
    prompt_and_stop(run);
  }
  check_census(run);
  storage::pedigree_storage(run.NT, run.set.NX);
}

}  // namespace tavro
