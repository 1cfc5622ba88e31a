#include "records/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

namespace records {

bool (*failBeforeRename)(const char* fileName) = nullptr;

namespace {

constexpr mode_t OWNER_READ_WRITE = S_IRUSR | S_IWUSR;
constexpr int MAX_LINK_HOPS = 40;  // as the system's own path lookup allows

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

// Makes the rename itself durable; a directory that cannot be opened is not an error.
void syncDirectoryOf(const std::string& fileName) {
  const size_t slash = fileName.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : fileName.substr(0, slash + 1);
  const int fd = ::open(directory.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The file a name stands for: a symbolic link is followed (a relative target is read from the
// link's folder), so that the rename replaces the target and leaves the link in place.
std::string targetOf(const char* fileName) {
  std::string target = fileName;
  for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
    char link[PATH_MAX];
    const ssize_t length = ::readlink(target.c_str(), link, sizeof link - 1);
    if (length < 0) break;  // not a link
    std::string next(link, size_t(length));
    const size_t slash = target.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) next = target.substr(0, slash + 1) + next;
    target = next;
  }
  return target;
}

}  // namespace

int replaceFile(const char* linkedName, const char* text, size_t length, bool keepOpen) {
  const std::string target = targetOf(linkedName);
  const char* fileName = target.c_str();
  const std::string tempName = target + TEMP_SUFFIX;
  const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, OWNER_READ_WRITE);
  if (fd < 0) return -1;
  const bool written = writeAll(fd, text, length) && ::fsync(fd) == 0;
  const bool failed = !written || (failBeforeRename != nullptr && failBeforeRename(fileName)) ||
                      ::rename(tempName.c_str(), fileName) != 0;
  if (failed) {
    ::close(fd);
    ::unlink(tempName.c_str());
    return -1;
  }
  syncDirectoryOf(fileName);
  if (keepOpen) return fd;
  ::close(fd);  // the text is already on disk under its name
  return 0;
}

}  // namespace records
