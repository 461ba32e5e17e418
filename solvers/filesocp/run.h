// One run of filesocp.exe with its eleven arguments:
//   MINFLAG LIMIT NX CONEFILE PROPFILE WRAPPER INPUT INFO X Y Z
// LIMIT is the status-number form 1/(2 C) of the coancestry limit C. It
// first deletes PROPFILE, INFO, X, Y and Z as an earlier run left them, then
// reads the cone problem file, writes the conic program into INPUT, runs
// WRAPPER (a plain name is looked for in the current folder, then along
// PATH) with INPUT INFO X Y Z, and on success writes PROPFILE: a header line,
// then per data record "index share" (shares of NX, 0 for non-candidates).
// A status the wrapper reports in INFO is left as it wrote it. Every other
// refusal or failure leaves a status record with its code (1 for bounds
// that admit no solution, -7 otherwise: numbers that are not finite, output
// names that repeat or name CONEFILE, a wrapper that cannot be started, ends
// by a signal, exits non-zero without a status, or leaves no solution,
// memory that runs out) and a message in INFO, never over CONEFILE.
// Returns the process exit code: 0 only for an optimal selection.
#pragma once
#include <string>
#include <vector>

namespace filesocp {

int run(const std::vector<std::string>& args);

}  // namespace filesocp
