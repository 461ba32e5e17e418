#include "tavro/data_file_diagnosis.h"

#include <optional>

namespace tavro {
namespace {

// Line `number` (1-based) of the file, without its line end; nothing when the
// file is shorter.
std::optional<std::string> file_line(const std::string& path, long number) {
  textio::FileSource in(path);
  std::string line;
  for (long n = 1; n <= number; ++n) {
    if (!in.next_line(line)) return std::nullopt;
  }
  return line;
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Values on one line by the free-format rules, as far as a diagnosis needs:
// quoted texts are one value; a slash ends the values (the record is then
// complete by choice, so a line with a slash is never short).
struct LineShape {
  int values = 0;
  bool slash = false;
};

LineShape shape_of(const std::string& line) {
  LineShape shape;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && is_separator(line[i])) ++i;
    if (i >= n) break;
    if (line[i] == '/') {
      shape.slash = true;
      break;
    }
    ++shape.values;
    if (line[i] == '\'' || line[i] == '"') {
      const char quote = line[i];
      size_t close = line.find(quote, i + 1);
      i = close == std::string::npos ? n : close + 1;
    }
    while (i < n && !is_separator(line[i]) && line[i] != '/') ++i;
  }
  return shape;
}

std::string file_and_line(const std::string& path, long line) {
  return "line " + std::to_string(line) + " of data file \"" + path + "\"";
}

// Why line `number` broke the records, or nothing when it holds a whole record.
std::optional<std::string> line_fault(const std::string& path, long number, int fields, const char* fields_named) {
  if (number <= 0) return std::nullopt;
  std::optional<std::string> line = file_line(path, number);
  if (!line) return std::nullopt;
  const LineShape shape = shape_of(*line);
  if (shape.slash) return std::nullopt;
  if (shape.values == 0) {
    return file_and_line(path, number) + " is blank: no blank line may stand among or after the records; remove it";
  }
  if (shape.values < fields) {
    return file_and_line(path, number) + " holds " + std::to_string(shape.values) + " of the " +
           std::to_string(fields) + " fields of a record (" + fields_named + ")";
  }
  return std::nullopt;
}

}  // namespace

textio::TextError header_error(const textio::TextError& e, const std::string& path) {
  textio::FileSource in(path);
  std::string line;
  while (in.next_line(line)) {
    if (shape_of(line).values > 0 || shape_of(line).slash) return e;
  }
  return textio::TextError("data file \"" + path +
                           "\" is empty or holds only blank lines: a header line and the records "
                           "were expected (" +
                           e.what() + ")");
}

textio::TextError record_error(const textio::TextError& e, const std::string& path, int32_t record, int fields,
                               const char* fields_named, long suspect_line, long record_start_line) {
  std::optional<std::string> fault;
  if (suspect_line > 0) fault = line_fault(path, suspect_line, fields, fields_named);
  if (!fault) fault = line_fault(path, record_start_line, fields, fields_named);
  const std::string reading =
      "reading record " + std::to_string(record) + " of data file \"" + path + "\" (" + fields_named + "): " + e.what();
  if (fault) return textio::TextError(*fault + "\n  " + reading);
  return textio::TextError(reading);
}

}  // namespace tavro
