#include "talmora/desktop/actualizacion/update_install.hpp"

#include <unistd.h>

#include <chrono>
#include <vector>

#include "talmora/base/http_client.hpp"
#include "talmora/desktop/actualizacion/minisign.hpp"
#include "talmora/desktop/actualizacion/package_install.hpp"

namespace talmora::desktop {
namespace {

constexpr auto kBusyPoll = std::chrono::milliseconds(300);
constexpr auto kDownloadConnectTimeout = std::chrono::seconds(30);

struct Downloaded {
  std::string bytes;
};

base::Result<Downloaded> download(Updates& updates, const PendingRelease& release,
                                  std::stop_token stop) {
  base::HttpClientOptions options;
  options.clock = updates.app().clock;
  options.timeouts.connect = kDownloadConnectTimeout;
  base::HttpClient client(options);
  base::HttpRequest request;
  request.url = release.url;
  request.headers.push_back({"Accept", "application/octet-stream"});
  Downloaded result;
  long status = 0;
  bool too_large = false;
  auto head = client.stream(
      request,
      [&](const base::HttpResponseHead& h, std::string_view chunk) {
        status = h.status;
        if (status < 200 || status > 299) return false;
        if (result.bytes.size() + chunk.size() > kMaxUpdatePackageBytes) {
          too_large = true;
          return false;
        }
        result.bytes.append(chunk);
        uint64_t total = 0;
        if (auto length = h.header("Content-Length")) {
          try {
            total = std::stoull(*length);
          } catch (...) {
            total = 0;
          }
        }
        updates.set_status(UpdateDownloading{result.bytes.size(), total});
        return true;
      },
      stop);
  if (head && (head->status < 200 || head->status > 299)) status = head->status;
  if (status != 0 && (status < 200 || status > 299)) {
    return base::error("Download request failed with status: " + std::to_string(status));
  }
  if (too_large) return base::error("el paquete supera el tamaño máximo");
  if (!head) return base::error(head.error().message);
  return result;
}

}  // namespace

std::string install_failure_text(std::string_view detail) {
  return "No se pudo instalar la actualización (" + std::string(detail) +
         "). Puede intentarlo de nuevo.";
}

UpdateInstallHooks linux_install_hooks(std::string running_version) {
  UpdateInstallHooks hooks;
  hooks.install = [running_version](std::string_view package, std::string_view version) {
    auto prefix = running_installation_prefix();
    if (!prefix)
      return base::Status(base::error("el programa no está instalado en una carpeta de versiones"));
    return install_package(package, version, running_version, *prefix);
  };
  hooks.restart = [] {
    auto prefix = running_installation_prefix();
    if (!prefix) return;
    std::string program = current_program(*prefix).string();
    std::vector<char*> argv{program.data(), nullptr};
    ::execv(program.c_str(), argv.data());
  };
  return hooks;
}

base::Status install_update(Updates& updates, const UpdateInstallHooks& hooks,
                            std::stop_token stop) {
  if (hooks.unsaved_work()) {
    if (!updates.pending()) return base::error(std::string(kNoPendingUpdateText));
    return base::error(std::string(kUnsavedWorkText));
  }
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

  auto package = download(updates, *release, stop);
  if (!package) return fail(package.error().message);
  auto key = parse_minisign_public_key(updates.config().public_key);
  if (!key) return fail(key.error().message);
  if (auto verified = verify_minisign(*key, package->bytes, release->signature); !verified) {
    return fail(verified.error().message);
  }

  while (hooks.work_running()) {
    if (!updates.app().clock->sleep_for(kBusyPoll, stop)) return fail("cancelada");
  }
  updates.set_status(UpdateInstalling{});
  if (auto installed = hooks.install(package->bytes, release->version); !installed) {
    return fail(installed.error().message);
  }
  updates.end_installation();
  hooks.restart();
  return {};
}

}  // namespace talmora::desktop
