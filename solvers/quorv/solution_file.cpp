/*
 * Formats the solution file. status_text picks the first record's wording from the matrix check,
 * the stop reason and how the gap compares with the requested tolerance, and cuts it to 64
 * characters. write_solution writes that status, the objective and one line per chosen member.
 * write_empty truncates the file to nothing.
 */
#include "quorv/solution_file.h"

#include <cstdio>
#include <fstream>

namespace quorv {

std::string status_text(const SearchResult& r, const Limits& limits) {
  // Without a positive semidefinite matrix no gap is reported, only the stop reason.
  if (!r.matrix_psd) {
    const char* reason = r.stop == Stop::TimeLimit   ? "Time limit"
                         : r.stop == Stop::NodeLimit ? "Node limit"
                                                     : "Search ended";
    return std::string(reason) + ", gap not proven (A not positive semidefinite)";
  }
  const char* head = "Optimal within gap";
  // A gap above the tolerance after a time or node stop is reported as such, and a gap of exactly
  // 0 as optimal.
  if (r.gap > limits.gap_percent / 100.0) {
    if (r.stop == Stop::TimeLimit)
      head = "Time limit, gap";
    else if (r.stop == Stop::NodeLimit)
      head = "Node limit, gap";
  } else if (r.gap == 0.0) {
    head = "Optimal, gap";
  }
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s %.4f%% (gap=(bnd-obj)/max(|bnd|,NX*sd))", head, 100.0 * r.gap);
  std::string s(buf);
  // The status record holds at most 64 characters, so the gap definition may be cut short.
  if (s.size() > 64) s.resize(64);
  return s;
}

bool write_solution(const std::string& path, const Problem& p, const SearchResult& r, const Limits& limits) {
  std::ofstream out(path, std::ios::trunc);
  if (!out) return false;
  out << status_text(r, limits) << '\n';
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10f", r.best.value);
  out << buf << '\n';
  for (int i : r.best.members) {
    std::snprintf(buf, sizeof buf, "%d %.7g", p.record[static_cast<size_t>(i)], p.value[static_cast<size_t>(i)]);
    out << buf << '\n';
  }
  out.close();
  // The stream is checked after close, so a failed final flush also returns false.
  return static_cast<bool>(out);
}

bool write_empty(const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  // Opening with trunc empties any existing file, and the stream state after close reports whether
  // that worked.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace quorv
