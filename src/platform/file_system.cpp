#include "platform/file_system.h"

#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "textio/text.h"

namespace platform {

std::string current_directory() {
  std::vector<char> buf(4096);
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE || buf.size() > (1u << 20)) return {};
    buf.resize(buf.size() * 2);
  }
  return std::string(buf.data());
}

std::string absolute_path(std::string_view name_in) {
  const std::string name = textio::rtrim(name_in);
  std::filesystem::path p(name);
  if (p.is_relative()) {
    const std::string cwd = current_directory();
    if (cwd.empty()) return name;
    p = std::filesystem::path(cwd) / p;
  }
  return p.lexically_normal().string();
}

PathParts split_path(std::string_view path_in) {
  const std::string path = textio::rtrim(path_in);
  PathParts parts;
  const size_t slash = path.rfind(kSeparator);
  std::string last = path;
  if (slash != std::string::npos) {
    parts.folder = path.substr(0, slash + 1);
    last = path.substr(slash + 1);
  }
  const size_t dot = last.rfind('.');
  if (dot != std::string::npos) {
    parts.name = last.substr(0, dot);
    parts.extension = last.substr(dot);
  } else {
    parts.name = last;
  }
  return parts;
}

int delete_matching(std::string_view pattern_in) {
  const std::string pattern = textio::rtrim(pattern_in);
  if (pattern.empty()) return 0;
  glob_t g{};
  int deleted = 0;
  if (glob(pattern.c_str(), GLOB_NOSORT, nullptr, &g) == 0) {
    for (size_t i = 0; i < g.gl_pathc; ++i) {
      struct stat st {};
      // Only regular files: folders and anything else are never deleted.
      if (lstat(g.gl_pathv[i], &st) == 0 && S_ISREG(st.st_mode) && std::remove(g.gl_pathv[i]) == 0) ++deleted;
    }
  }
  globfree(&g);
  return deleted;
}

}  // namespace platform
