#pragma once
// The program's updates: the pending release and the status that the front end sees,
// the periodic check (a minute after start, then every six hours) and the one-shot
// check that a refused version asks for.
//
// Threads: every member may be called from any thread. The checker and the one-shot
// checks run on threads owned by Updates, stopped and joined by its destructor.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "talmora/base/result.hpp"
#include "talmora/desktop/actualizacion/release.hpp"
#include "talmora/desktop/actualizacion/update_check_requester.hpp"
#include "talmora/desktop/actualizacion/update_status.hpp"
#include "talmora/desktop/app.hpp"

namespace talmora::desktop {

inline constexpr std::string_view kInvalidUpdateAddressText =
    "dirección de actualizaciones inválida";

// Build settings of the updater.
struct UpdaterConfig {
  std::string api_base;         // the service's versioned base, ending in "/v1/"
  std::string public_key;       // Base64 of a minisign public-key file (152 characters)
  std::string running_version;  // e.g. "0.1.0"
  std::string target = "linux";
  std::string arch = "x86_64";
};

// The built-in settings: the service address (TALMORA_SERVICE_URL overrides it) and
// the program's version; the program adds the updates' public key.
UpdaterConfig default_updater_config(const base::EnvLookup& env = base::process_env);

// The update query with its placeholders left in, or kInvalidUpdateAddressText.
base::Result<std::string> update_endpoint(std::string_view api_base);

// The endpoint with {{target}}, {{arch}} and {{current_version}} filled in.
std::string fill_update_endpoint(std::string_view endpoint, const UpdaterConfig& config);

class Updates final : public UpdateCheckRequester {
 public:
  Updates(const App& app, UpdaterConfig config);
  ~Updates() override;
  Updates(const Updates&) = delete;
  Updates& operator=(const Updates&) = delete;

  const UpdaterConfig& config() const { return config_; }
  const App& app() const { return app_; }

  UpdateStatus status() const;
  // Stores the status, then emits "update" to every window.
  void set_status(UpdateStatus status);

  std::optional<PendingRelease> take_pending();
  void put_pending(PendingRelease release);
  std::optional<PendingRelease> pending() const;

  // The periodic checker; started once by set-up.
  void spawn_checker();
  // One check on a thread of its own, unless a release is available, downloading or
  // installing.
  void request_check();
  void request_update_check() override { request_check(); }
  // One check on the calling thread.
  void check_for_update(std::stop_token stop = {});

  // While an installation holds the release, checks neither replace it nor the status.
  void begin_installation();
  void end_installation();

 private:
  void checker_loop(std::stop_token stop);
  void publish(PendingRelease release);

  const App& app_;
  UpdaterConfig config_;
  mutable std::mutex status_mutex_;
  UpdateStatus status_ = UpdateUpToDate{};
  mutable std::mutex pending_mutex_;
  std::optional<PendingRelease> pending_;
  std::mutex publish_mutex_;  // orders a check's publication against an installation
  bool installing_ = false;   // under publish_mutex_
  struct Worker {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };
  std::mutex threads_mutex_;
  std::vector<Worker> threads_;
};

}  // namespace talmora::desktop
