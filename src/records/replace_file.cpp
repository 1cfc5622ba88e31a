#include "records/replace_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/platform.h"

namespace records {

bool (*failBeforeRename)(const char* fileName) = nullptr;
int (*flushToDisk)(int fd) = ::fsync;

namespace {

constexpr mode_t PERMISSION_BITS = 07777;
constexpr int MAX_LINK_HOPS = 40;   // as many links as the system follows in one path
constexpr int NO_TEMPORARY_FILE = -2;

bool writeAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text += written;
    length -= size_t(written);
  }
  return true;
}

// The directory part of a path, with its final slash; empty for a bare name.
std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Makes the rename itself durable; a directory that cannot be opened is not an error.
void syncDirectoryOf(const std::string& fileName) {
  const std::string directory = directoryOf(fileName);
  const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY);
  if (fd < 0) return;
  flushToDisk(fd);
  ::close(fd);
}

// The file a name stands for: symbolic links are followed to their target, a relative target
// read from its link's directory. A name that is no link stands for itself.
std::string resolveLinks(const std::string& name) {
  std::string path = name;
  for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
    struct stat status{};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || size_t(length) == sizeof target) return path;
    const std::string next(target, size_t(length));
    path = next[0] == '/' ? next : directoryOf(path) + next;
  }
  return path;
}

// Gives the new file the mode, and as far as the system allows the owner, of the file it replaces.
void takeOverAttributes(int fd, const struct stat& old) {
  ::fchmod(fd, old.st_mode & PERMISSION_BITS);
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Only a privileged user may give a file away; the engine's user keeps it.
  }
}

// The text written over the file itself, as a plain rewrite does: only when no temporary file
// can be made beside it. Returns the descriptor or -1.
int rewriteInPlace(const std::string& fileName, const char* text, size_t length, bool durable) {
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, base::OWNER_READ_WRITE);
  if (fd < 0) return -1;
  if (!writeAll(fd, text, length) || (durable && flushToDisk(fd) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The text written to the temporary file beside the file and renamed over it. Returns the
// descriptor, -1 when it failed with the file untouched, or NO_TEMPORARY_FILE (errno telling
// why) when no temporary file could be created.
int replaceThroughTemporaryFile(const std::string& fileName, const char* text, size_t length, bool durable) {
  const std::string tempName = fileName + TEMP_SUFFIX;
  const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, base::OWNER_READ_WRITE);
  if (fd < 0) return NO_TEMPORARY_FILE;
  struct stat old{};
  if (::stat(fileName.c_str(), &old) == 0) takeOverAttributes(fd, old);
  const bool written = writeAll(fd, text, length) && (!durable || flushToDisk(fd) == 0);
  const bool failed = !written || (failBeforeRename != nullptr && failBeforeRename(fileName.c_str())) ||
                      ::rename(tempName.c_str(), fileName.c_str()) != 0;
  if (failed) {
    ::close(fd);
    ::unlink(tempName.c_str());
    return -1;
  }
  if (durable) syncDirectoryOf(fileName);
  return fd;
}

}  // namespace

int replaceFile(const char* fileName, const char* text, size_t length, bool keepOpen, bool durable) {
  const std::string target = resolveLinks(fileName);
  int fd = replaceThroughTemporaryFile(target, text, length, durable);
  // A full disk would fail the rewrite in place too, after emptying the file.
  if (fd == NO_TEMPORARY_FILE && errno != ENOSPC && errno != EDQUOT) {
    fd = rewriteInPlace(target, text, length, durable);
  }
  if (fd < 0) return -1;
  if (keepOpen) return fd;
  ::close(fd);  // the text is already on disk under its name
  return 0;
}

}  // namespace records
