#include "folder_write.hpp"

#include <system_error>

namespace talmora::desktop::detail {

base::Status write_file_creating_folder(const std::filesystem::path& path, std::string_view bytes,
                                        const base::AtomicWriteHooks& hooks) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return base::error(ec.message());
  return base::write_file_atomic(path, bytes, hooks);
}

}  // namespace talmora::desktop::detail
