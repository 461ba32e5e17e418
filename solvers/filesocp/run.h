// One run of filesocp.exe with its eleven arguments:
//   MINFLAG LIMIT NX CONEFILE PROPFILE WRAPPER INPUT INFO X Y Z
// LIMIT is the status-number form 1/(2 C) of the coancestry limit C. It
// reads the cone problem file, writes the conic program into INPUT, runs
// WRAPPER with INPUT INFO X Y Z, and on success writes PROPFILE: a header
// line, then per data record "index share" (shares of NX, 0 for non-
// candidates). Every refusal or failure leaves a status record with its
// code (1 for bounds that admit no solution, -7 otherwise) and a message
// in INFO. Returns the process exit code: 0 only for an optimal selection.
#pragma once
#include <string>
#include <vector>

namespace filesocp {

int run(const std::vector<std::string>& args);

}  // namespace filesocp
