#pragma once
// Putting components on disk: resumable downloads into ".part" files verified by
// SHA-256, the installer thread that installs "languagetool" and "hablantes" after
// start with growing pauses until it succeeds once, and `ensure_component`, which a
// summary calls for "resumen".
//
// Threads: downloads run on the calling thread and block it (the installer thread,
// or the summary job's thread). Every wait goes through App::clock; a stop request
// ends a download or a pause early with an error.

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/result.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/componentes/component_manifest.hpp"

namespace talmora::desktop {

// The final path with ".part" added to the whole file name.
std::filesystem::path part_file_path(const std::filesystem::path& final_path);
// The size of the final path's ".part" file; 0 when it is missing or unreadable.
uint64_t part_file_size(const std::filesystem::path& final_path);

// "No hay espacio suficiente en el disco: se necesitan X GB libres y hay Y GB.", each
// figure in units of 2^30 bytes with one decimal.
std::string free_space_text(uint64_t needed_bytes, uint64_t free_bytes);

// Fetches the files of one version that are not in place yet into `version_folder`
// (created as needed), reporting downloading statuses for `name`. Does not write
// ".listo". Errors are the texts for the user.
base::Status download_component_files(const App& app, std::string_view name,
                                      const std::vector<FileEntry>& files,
                                      const std::filesystem::path& version_folder,
                                      std::stop_token stop = {});

// Installs the listed versions of "languagetool" then "hablantes", and settles the
// ones the list lacks. Returns the text of the first failure.
base::Status install_components(const App& app, std::stop_token stop = {});

// The installer thread's body: install_components until it succeeds once, with
// pauses of 15, 30, then 60 seconds; each failure marks the two components failed.
void component_installer_thread(const App& app, std::stop_token stop);

// The component's ready folder, downloading it first when no complete version is on
// disk. Sets the component's status and records the folder.
base::Result<std::filesystem::path> ensure_component(const App& app, std::string_view name,
                                                     std::stop_token stop = {});

// The start-up step: removes leftover folders of earlier components, announces the
// two installed components (ready from disk, or waiting) and starts the installer
// thread, which App::components owns.
void start_components(const App& app);

}  // namespace talmora::desktop
