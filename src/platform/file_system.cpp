/*
 * Path and file helpers built on POSIX calls and std::filesystem, plus FileLock, an exclusive
 * flock held on a note file. Each helper right-trims the paths it is given before use. acquire
 * opens or creates the file and tries a non-blocking lock. If the lock is taken, it returns kBusy
 * with the holder's note in detail_. If the file it locked is no longer the one the name leads to,
 * it tries again. On failure it stores an error text. Release unlinks the file before closing it,
 * and the destructor and move-assignment release any lock held.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "textio/text.h"

namespace platform {

std::string current_directory() {
  std::vector<char> buf(4096);
  // getcwd fails with ERANGE while the buffer is too small. The buffer doubles from 4096 bytes,
  // and once a 2 MiB try fails the result is empty.
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE || buf.size() > (1u << 20)) return {};
    buf.resize(buf.size() * 2);
  }
  return std::string(buf.data());
}

// A relative name is joined to the current folder, or returned trimmed if that folder is unknown.
// lexically_normal folds "." and ".." without touching the disk.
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

// The folder keeps its trailing separator, and the extension starts at the last dot of the last
// part: "run.log.txt" gives name "run.log" and extension ".txt". A name with no dot has an empty
// extension.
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

int delete_file(std::string_view name_in) {
  const std::string name = textio::rtrim(name_in);
  if (name.empty()) return 0;
  struct stat st {};
  // Only a regular file: a folder or anything else of that name stays.
  if (lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return unlink(name.c_str()) == 0 ? 1 : 0;
}

// Equal absolute paths match without touching the disk. Otherwise equivalent compares the files
// themselves, and any error, such as a missing file, gives false.
bool same_file(std::string_view a, std::string_view b) {
  const std::string pa = absolute_path(a);
  const std::string pb = absolute_path(b);
  if (pa == pb) return true;
  std::error_code ec;
  return std::filesystem::equivalent(pa, pb, ec) && !ec;
}

FileLock::~FileLock() { release(); }

// The source's descriptor becomes -1, so its destructor releases nothing.
FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), detail_(std::move(other.detail_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    detail_ = std::move(other.detail_);
  }
  return *this;
}

void FileLock::release() {
  if (fd_ < 0) return;
  // Removed while still held: a process that opened the old file meanwhile
  // finds, once it has the lock, that the name no longer leads to it, and
  // starts again on a new file.
  unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
}

FileLock::Outcome FileLock::acquire(const std::string& path, std::string_view note) {
  release();
  detail_.clear();
  // A few attempts: each that fails only because a holder removed the file
  // between our open and our lock starts again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // O_CLOEXEC keeps programs started later from inheriting the descriptor, and with it the lock.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      detail_ = std::strerror(errno);
      return Outcome::kFailed;
    }
    int rc;
    do {
      rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      const int err = errno;
      // The holder's note is returned to the caller with trailing newlines and spaces cut.
      if (err == EWOULDBLOCK) {
        char buf[4096];
        const ssize_t n = pread(fd, buf, sizeof buf, 0);
        if (n > 0) detail_.assign(buf, static_cast<size_t>(n));
        while (!detail_.empty() && (detail_.back() == '\n' || detail_.back() == ' ')) detail_.pop_back();
      } else {
        detail_ = std::strerror(err);
      }
      close(fd);
      return err == EWOULDBLOCK ? Outcome::kBusy : Outcome::kFailed;
    }
    struct stat held {};
    struct stat named {};
    // A different device or inode means a holder unlinked the file between our open and our lock,
    // so the lock guards nothing and the loop opens the name again.
    if (fstat(fd, &held) != 0 || stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
      close(fd);
      continue;
    }
    const std::string text = std::string(note) + "\n";
    // Truncating first stops a longer earlier note from leaving a tail; on failure the file is
    // removed so no half-written note stays behind.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
      detail_ = std::strerror(errno);
      unlink(path.c_str());
      close(fd);
      return Outcome::kFailed;
    }
    fd_ = fd;
    path_ = path;
    return Outcome::kHeld;
  }
  detail_ = "the lock file keeps being replaced";
  return Outcome::kFailed;
}

}  // namespace platform
