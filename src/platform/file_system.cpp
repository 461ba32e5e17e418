#include "platform/file_system.h"

namespace platform {

// Placeholders until the file-system services land.
std::string current_directory() { return {}; }
std::string absolute_path(std::string_view name) { return std::string(name); }
PathParts split_path(std::string_view) { return {}; }
int delete_matching(std::string_view) { return 0; }

}  // namespace platform
