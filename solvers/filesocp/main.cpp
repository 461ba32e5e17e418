// filesocp.exe: the selection problem of unequal contributions, handed to the
// cone solver program. See run.h for the arguments and files.
#include <string>
#include <vector>

#include "filesocp/run.h"

int main(int argc, char** argv) { return filesocp::run(std::vector<std::string>(argv + 1, argv + argc)); }
