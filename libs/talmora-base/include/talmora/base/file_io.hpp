#pragma once
// Whole-file reads and atomic writes. Every file the program writes goes to a
// temporary file in the same folder, is flushed and renamed over the target, so a
// crash leaves the old file or the new one, never a torn one.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// Writes the bytes atomically; the error carries the system's text.
Status write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                         const AtomicWriteHooks& hooks = {});

// The system's text of an errno value.
std::string system_error_text(int errno_value);

}  // namespace talmora::base
