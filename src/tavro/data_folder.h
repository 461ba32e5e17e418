// Names derived from the data file's name (step 3 of a run).
#pragma once
#include <string>
#include <string_view>

namespace tavro {

// The data file's name as typed, cut before its last "." anywhere in it
// (folders included); the whole name when it has no "." or its only "." is
// the first character.
std::string root_name(std::string_view datafile);

// The drive and folder of the name's absolute path, ending in "/".
std::string data_folder(std::string_view datafile);

}  // namespace tavro
