#pragma once
// Installing the pending release: a copy that cannot update itself says so before
// anything is downloaded; otherwise the package is downloaded into the installation
// folder with progress, its minisign signature checked, a wait until no dictation,
// recording or summary runs, then the package is installed and the program restarts.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "talmora/base/result.hpp"
#include "talmora/desktop/actualizacion/updates.hpp"

namespace talmora::desktop {

inline constexpr std::string_view kNoPendingUpdateText = "No hay una actualización pendiente.";
inline constexpr std::string_view kUnsavedWorkText =
    "Hay una transcripción o un resumen sin guardar ni escribir. Guárdelo o escríbalo antes de "
    "instalar la actualización.";
inline constexpr std::string_view kNotSelfUpdatingText =
    "Esta copia de Norquill no se actualiza desde el programa porque no fue instalada con su "
    "instalador. Instale el paquete de la versión nueva con el instalador que trae; desde "
    "entonces Norquill se actualizará solo.";
// "Esta copia de Norquill está instalada para todos los usuarios en <folder> ..."
std::string no_rights_to_update_text(const std::filesystem::path& prefix);

// What an installation needs of the rest of the program.
struct UpdateInstallHooks {
  // True while a dictation is in progress or a recording or summary job runs.
  std::function<bool()> work_running = [] { return false; };
  // True while a transcript or a summary is held that was neither saved nor typed.
  std::function<bool()> unsaved_work = [] { return false; };
  // The installation folder that the package is downloaded into and installed in, or
  // the text that tells the user how this copy is updated instead.
  std::function<base::Result<std::filesystem::path>()> installation_folder;
  // Installs the verified package of `version`.
  std::function<base::Status(std::string_view package, std::string_view version)> install;
  // Restarts the program in place; in the program it does not return.
  std::function<void()> restart;
};

// The hooks' installation and restart for the running program's prefix.
UpdateInstallHooks linux_install_hooks(std::string running_version);

// "No se pudo instalar la actualización (<detail>). Puede intentarlo de nuevo."
std::string install_failure_text(std::string_view detail);

// The command install_update. Gives an error text on failure; on success it restarts
// through the hooks and gives nothing back (only tests see it return).
base::Status install_update(Updates& updates, const UpdateInstallHooks& hooks,
                            std::stop_token stop = {});

}  // namespace talmora::desktop
