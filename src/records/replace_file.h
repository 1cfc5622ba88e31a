// Replacing a file as a whole without ever leaving it half written: the new text goes to
// "<name>.tmp" beside the file and is renamed over it once it is on disk. A name that is a
// symbolic link stands for its target, which is the file replaced; the new file keeps the old
// one's mode. Where no temporary file can be made beside it, the file is rewritten in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace records {

constexpr const char* TEMP_SUFFIX = ".tmp";

// Test hook: when set and it returns true, the replacement fails after the temporary file has
// been written and flushed, just before the rename, as a crash or a full disk would.
extern bool (*failBeforeRename)(const char* fileName);

// How the new text and the rename are flushed to disk (fsync); a test may count the calls.
extern int (*flushToDisk)(int fd);

// Writes the text to the temporary file beside the file fileName stands for, flushes it to disk
// when `durable` and renames it over that file; without a temporary file, rewrites the file in
// place. Either way a process killed at any moment leaves the old text or the new one; only the
// flush makes the new one survive a power failure too, and it may take long on a busy disk.
// Returns the open descriptor of the new file when keepOpen is set, else 0; -1 on any failure,
// in which case, on the temporary file's path, the old file is untouched and the temporary
// file removed.
int replaceFile(const char* fileName, const char* text, size_t length, bool keepOpen, bool durable = true);

}  // namespace records
