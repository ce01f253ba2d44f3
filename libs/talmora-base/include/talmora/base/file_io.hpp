#pragma once
// Whole-file reads and atomic writes. Every file the program writes goes to a
// temporary file in the same folder, is flushed and renamed over the target, so a
// crash leaves the old file or the new one, never a torn one. The temporary file has
// no name until it is complete (O_TMPFILE), so a crash while writing leaves nothing;
// where the file system cannot do that, it is named ".<name>.<hex>.tmp", and such
// names left by a crash are removed at a later write of the same file.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "talmora/base/library_text.hpp"
#include "talmora/base/result.hpp"

namespace talmora::base {

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Seams for tests: simulate a failing disk or a crash before the rename.
struct AtomicWriteHooks {
  // Writing fails once this many bytes have been written.
  std::optional<std::size_t> fail_after_bytes;
  // Called after the temporary file is complete; returning false stops there, as
  // a crash would, leaving the temporary file behind and the target untouched.
  std::function<bool()> before_rename;
};

// The mode of a new file that only its owner may read: the user's own texts.
inline constexpr mode_t kPrivateFileMode = 0600;
// The mode of a folder that only its owner may enter.
inline constexpr mode_t kPrivateFolderMode = 0700;

// Writes the bytes atomically; the error carries the system's text. A file that
// exists keeps its permission bits; a new one gets `new_file_mode` less the umask.
Status write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                         const AtomicWriteHooks& hooks = {}, mode_t new_file_mode = 0644);

// Creates the folder and its missing ancestors, each new one with `mode` less the
// umask; folders that exist are left as they are. The error carries the system's
// text.
Status create_folders(const std::filesystem::path& folder, mode_t mode);

}  // namespace talmora::base
