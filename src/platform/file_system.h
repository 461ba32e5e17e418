// File-system services: the current directory, absolute paths, splitting a
// path, deleting a file, telling whether two names are one file, and an
// exclusive lock on a file.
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

// Deletes the regular file `name` (trailing blanks removed) and returns 1, or
// 0 when there is none or it cannot be deleted. The name is taken as it
// stands: "*", "?" and "[" are characters of the name, never a pattern, so
// only that one file can go. Folders and anything else are never deleted.
int delete_file(std::string_view name);

// Whether the two names (trailing blanks removed) are one file: the same
// absolute path once "." and ".." are resolved, or, when both exist, the
// same file reached through links.
bool same_file(std::string_view a, std::string_view b);

// An exclusive advisory lock (flock) on a lock file, held until the object
// is destroyed, which removes the file and releases the lock. Another process
// that tries the same file meanwhile is refused at once, and can read the
// note that the holder wrote into it.
class FileLock {
 public:
  enum class Outcome { kHeld, kBusy, kFailed };

  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Tries once, without waiting, to take the lock on `path` (created when
  // missing); once held, the file holds `note`. After kBusy, detail() is the
  // holder's note (empty when it has not written it yet); after kFailed, why
  // the file could not be opened or locked.
  Outcome acquire(const std::string& path, std::string_view note);
  const std::string& detail() const { return detail_; }
  bool held() const { return fd_ >= 0; }

 private:
  void release();
  int fd_ = -1;
  std::string path_;
  std::string detail_;
};

}  // namespace platform
