// Replacing a file as a whole without ever leaving it half written: the new text goes to
// "<name>.tmp" in the same directory and is renamed over the old file once it is on disk.
#pragma once

#include <cstddef>
#include <cstdint>

namespace records {

constexpr const char* TEMP_SUFFIX = ".tmp";

// Test hook: when set and it returns true, the replacement fails after the temporary file has
// been written and flushed, just before the rename, as a crash or a full disk would.
extern bool (*failBeforeRename)(const char* fileName);

// Writes the text to "<fileName>.tmp", flushes it to disk and renames it over fileName; a
// fileName that is a symbolic link is replaced at its target, and the link stays.
// Returns the open descriptor of the new file when keepOpen is set, else 0; -1 on any failure,
// in which case the old file is untouched and the temporary file removed.
int replaceFile(const char* fileName, const char* text, size_t length, bool keepOpen);

}  // namespace records
