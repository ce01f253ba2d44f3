#pragma once
// Installing the pending release: download with progress, minisign check, a wait
// until no dictation, recording or summary runs, then the package is installed and the
// program restarts.

#include <cstddef>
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
// Packages larger than this are refused while they download.
inline constexpr std::size_t kMaxUpdatePackageBytes = std::size_t{512} << 20;

// What an installation needs of the rest of the program.
struct UpdateInstallHooks {
  // True while a dictation is in progress or a recording or summary job runs.
  std::function<bool()> work_running = [] { return false; };
  // True while a transcript or a summary is held that was neither saved nor typed.
  std::function<bool()> unsaved_work = [] { return false; };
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
