// Names derived from the data file's name (step 3 of a run).
#pragma once
#include <string>
#include <string_view>

namespace tavro {

// The data file's name as typed, cut before the last "." of its file-name
// part; the whole name when that part has no "." or its only "." is the
// part's first character. Folders keep their "."s: the root stays beside the
// data file.
std::string root_name(std::string_view datafile);

// The drive and folder of the name's absolute path, ending in "/".
std::string data_folder(std::string_view datafile);

}  // namespace tavro
