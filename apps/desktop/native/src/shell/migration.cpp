/*
 * Copies the settings, dictionary and templates of an earlier installation into a new data folder,
 * leaving the originals in place. An existing data folder ends it at once, so it must run before
 * anything else creates that folder. Failures are silent, and a file that can't be copied doesn't
 * stop the next.
 */
#include "talmora/desktop/shell/migration.hpp"

#include <system_error>

#include "talmora/base/app_paths.hpp"
#include "talmora/base/file_io.hpp"

namespace talmora::desktop {

namespace fs = std::filesystem;

void migrate_earlier_installation(const std::optional<fs::path>& data_dir) {
  if (!data_dir || data_dir->empty()) return;
  const fs::path parent = data_dir->parent_path();
  // A bare name has an empty parent and a root is its own parent: neither has a sibling folder to
  // look in.
  if (parent.empty() || parent == *data_dir) return;
  const fs::path earlier = parent / base::kEarlierAppIdentifier;
  std::error_code ec;
  if (fs::exists(fs::status(*data_dir, ec))) return;
  if (!fs::is_directory(earlier, ec)) return;
  // The files may hold patients' texts: only their owner may read the copies.
  if (!base::create_folders(*data_dir, base::kPrivateFolderMode)) return;
  for (const char* name : {"settings.json", "diccionario.json", "plantillas.json"}) {
    const fs::path from = earlier / name;
    // symlink_status does not follow links, so a link in place of a file is skipped.
    if (!fs::is_regular_file(fs::symlink_status(from, ec))) continue;
    if (auto bytes = base::read_file(from)) {
      (void)base::write_file_atomic(*data_dir / name, *bytes, {}, base::kPrivateFileMode);
    }
  }
}

}  // namespace talmora::desktop
