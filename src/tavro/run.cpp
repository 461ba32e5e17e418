/*
 * Opens output files in binary mode, emptying any existing file; a failed open throws TextError
 * naming the path.
 */
#include "tavro/run.h"

#include "textio/text_error.h"

namespace tavro {

void open_for_writing(std::ofstream& out, const std::string& path) {
  out.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out.is_open()) throw textio::TextError("cannot create file \"" + path + "\"");
}

}  // namespace tavro
