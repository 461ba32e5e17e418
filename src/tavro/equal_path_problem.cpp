// The mixed-integer problem file: title, counts, candidates, then the
// non-zero upper triangle of the relationship matrix.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#include "pedigree/amatrix.h"
#include "storage/allocatable_storage.h"
#include "tavro/equal_path.h"
#include "textio/free_layout.h"
#include "textio/text.h"
#include "textio/text_error.h"

namespace tavro {
namespace {

// A lives only while its lines are written, also when writing fails.
struct MatrixLease {
  explicit MatrixLease(int32_t n) { storage::A.allocate(n); }
  ~MatrixLease() { storage::A.release(); }
  MatrixLease(const MatrixLease&) = delete;
  MatrixLease& operator=(const MatrixLease&) = delete;
};

// The problem file is the run's own work file: one that could not be written
// whole (memory or disk ran out on the way) is removed, so that no half of it
// is left behind for the solver or the user to take for a whole one.
class UnfinishedFile {
 public:
  explicit UnfinishedFile(std::string path) : path_(std::move(path)) {}
  ~UnfinishedFile() {
    if (!finished_) std::remove(path_.c_str());
  }
  UnfinishedFile(const UnfinishedFile&) = delete;
  UnfinishedFile& operator=(const UnfinishedFile&) = delete;
  void finished() { finished_ = true; }

 private:
  std::string path_;
  bool finished_ = false;
};

}  // namespace

void write_problem_file(Run& run) {
  const std::string milpin = textio::rtrim(run.MILPIN);
  run.con.line("*** Generating file for input into solver: " + milpin);
  run.con.line();

  std::ofstream out;
  open_for_writing(out, milpin);
  UnfinishedFile unfinished(milpin);
  std::string buf = "# " + milpin + " - input text file for selection with equal contributions\n";
  buf += textio::FreeLayout().add(run.NT).add(run.set.NX).add(run.set.C).add(run.NCAND).text();
  buf += '\n';
  for (int32_t i = 1; i <= run.NT; ++i) {
    if (storage::MAXC(i) > 0) {
      append_candidate_line(buf, i, storage::EBV(i), textio::rtrim(storage::FAMILY(i)));
    }
  }
  out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
  if (!out) throw textio::TextError("cannot write file \"" + milpin + "\"");

  run.con.line("*** A moment while we prepare the A-matrix ... ");
  {
    MatrixLease lease(run.NT);
    int32_t n = run.NT;
    pedigree::AMATRIX(n);
    write_matrix_lines(out, n, milpin);
  }
  out.close();
  if (out.fail()) throw textio::TextError("cannot write file \"" + milpin + "\"");
  unfinished.finished();
}

}  // namespace tavro
