// File-system services: the current directory, absolute paths, splitting a
// path and deleting the files that match a name.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// The separator between folders, and the one that ends a folder name.
inline constexpr char kSeparator = '/';

// The current directory without a trailing separator (unless it is the
// root); empty on failure.
std::string current_directory();

// The absolute path of `name` (trailing blanks removed), taken against the
// current directory when relative; "." and ".." components resolved.
std::string absolute_path(std::string_view name);

struct PathParts {
  std::string drive;      // always empty here
  std::string folder;     // with leading and trailing "/", e.g. "/runs/"
  std::string name;       // the last component without its extension
  std::string extension;  // from the last "." of the last component, with the "."
};
PathParts split_path(std::string_view path);

// Deletes every regular file that matches `pattern` (wildcards * and ? in
// the last component; folders never) and returns how many were deleted.
int delete_matching(std::string_view pattern);

}  // namespace platform
