/*
 * Runs an update from the pending release to the restart: download, signature check, a wait for
 * running work, installation. The steps that depend on the system are hooks, with a Linux set
 * built here. Once the installation has begun, each failure puts the release back as pending, so
 * that the user can try again, and shows the reason in the shared status.
 */
#include "talmora/desktop/actualizacion/update_install.hpp"

#include <unistd.h>

#include <chrono>
#include <vector>

#include "talmora/desktop/actualizacion/minisign.hpp"
#include "talmora/desktop/actualizacion/package_download.hpp"
#include "talmora/desktop/actualizacion/package_install.hpp"

namespace talmora::desktop {
namespace {

constexpr auto kBusyPoll = std::chrono::milliseconds(300);

}  // namespace

std::string no_rights_to_update_text(const std::filesystem::path& prefix) {
  return "Esta copia de Norquill está instalada para todos los usuarios en " + prefix.string() +
         " y solo la puede actualizar quien tenga permiso para cambiar esa carpeta. Pida a quien "
         "la administra que instale la versión nueva.";
}

std::string install_failure_text(std::string_view detail) {
  return "No se pudo instalar la actualización (" + std::string(detail) +
         "). Puede intentarlo de nuevo.";
}

// Does not set `unsaved_work` or `work_running`, which install_update calls without testing them
// first.
UpdateInstallHooks linux_install_hooks(std::string running_version) {
  UpdateInstallHooks hooks;
  hooks.installation_folder = []() -> base::Result<std::filesystem::path> {
    auto prefix = running_installation_prefix();
    if (!prefix) return base::error(std::string(kNotSelfUpdatingText));
    // The download, the staging folder and the new link are all created directly in this folder,
    // so missing write permission is reported before any download.
    if (::access(prefix->c_str(), W_OK) != 0) return base::error(no_rights_to_update_text(*prefix));
    return *prefix;
  };
  hooks.install = [running_version](std::string_view package, std::string_view version) {
    auto prefix = running_installation_prefix();
    if (!prefix) return base::Status(base::error(std::string(kNotSelfUpdatingText)));
    return install_package(package, version, running_version, *prefix);
  };
  hooks.restart = [] {
    auto prefix = running_installation_prefix();
    if (!prefix) return;
    std::string program = current_program(*prefix).string();
    // execv needs a null at the end of the list, and `program` must live until the call. On
    // success the call does not return; on failure the old program simply runs on.
    std::vector<char*> argv{program.data(), nullptr};
    ::execv(program.c_str(), argv.data());
  };
  return hooks;
}

base::Status install_update(Updates& updates, const UpdateInstallHooks& hooks,
                            std::stop_token stop) {
  // Nothing is changed here: the release stays pending, and the pending test only picks the
  // message.
  if (hooks.unsaved_work()) {
    if (!updates.pending()) return base::error(std::string(kNoPendingUpdateText));
    return base::error(std::string(kUnsavedWorkText));
  }
  auto folder =
      hooks.installation_folder
          ? hooks.installation_folder()
          : base::Result<std::filesystem::path>(base::error(std::string(kNotSelfUpdatingText)));
  if (!folder) {
    // Told before any download, and the release stays pending.
    if (!updates.pending()) return base::error(std::string(kNoPendingUpdateText));
    updates.set_status(UpdateFailed{folder.error().message});
    return folder.error();
  }
  // From here on each way out must call end_installation; `fail` does so for the errors after the
  // release is taken.
  updates.begin_installation();
  auto release = updates.take_pending();
  if (!release) {
    updates.end_installation();
    return base::error(std::string(kNoPendingUpdateText));
  }
  auto fail = [&](std::string_view detail) {
    std::string text = install_failure_text(detail);
    updates.put_pending(*release);
    updates.set_status(UpdateFailed{text});
    updates.end_installation();
    return base::Status(base::error(text));
  };

  // Before the download, whose own file would otherwise match the names being removed.
  remove_installation_leftovers(*folder);
  auto package = download_package(updates, *release, *folder, stop);
  if (!package) return fail(package.error().message);
  auto key = parse_minisign_public_key(updates.config().public_key);
  if (!key) return fail(key.error().message);
  // Nothing is unpacked until the signature has been checked over the same mapped bytes that are
  // passed to the install hook.
  if (auto verified = verify_minisign(*key, package->bytes(), release->signature); !verified) {
    return fail(verified.error().message);
  }

  while (hooks.work_running()) {
    // A false result means a stop was asked for during the wait; the release then goes back to
    // pending.
    if (!updates.app().clock->sleep_for(kBusyPoll, stop)) return fail("cancelada");
  }
  updates.set_status(UpdateInstalling{});
  if (auto installed = hooks.install(package->bytes(), release->version); !installed) {
    return fail(installed.error().message);
  }
  // Must precede the restart, which normally does not come back.
  updates.end_installation();
  hooks.restart();
  return {};
}

}  // namespace talmora::desktop
