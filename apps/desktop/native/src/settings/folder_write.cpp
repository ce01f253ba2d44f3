/*
 * Makes the folders first and returns their error before any write is tried; the hooks go to the
 * atomic write alone.
 */
#include "folder_write.hpp"

namespace talmora::desktop::detail {

base::Status write_file_creating_folder(const std::filesystem::path& path, std::string_view bytes,
                                        const base::AtomicWriteHooks& hooks) {
  auto created = base::create_folders(path.parent_path(), base::kPrivateFolderMode);
  if (!created) return created;
  return base::write_file_atomic(path, bytes, hooks, base::kPrivateFileMode);
}

}  // namespace talmora::desktop::detail
