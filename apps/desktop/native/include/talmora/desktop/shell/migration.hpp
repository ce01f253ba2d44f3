#pragma once
// The first start after an installation under the earlier identifier: the settings
// and the user files are copied from the sibling folder "co.talmora.app" into a data
// folder that does not exist yet. Every failure is silent.

#include <filesystem>
#include <optional>

namespace talmora::desktop {

// Copies "settings.json", "diccionario.json" and "plantillas.json" (regular files
// only, never links or folders) into data_dir, creating it, only when data_dir does
// not exist and the earlier folder beside it does. The folder is made 0700 and the
// copies 0600, whatever the earlier files' modes.
void migrate_earlier_installation(const std::optional<std::filesystem::path>& data_dir);

}  // namespace talmora::desktop
