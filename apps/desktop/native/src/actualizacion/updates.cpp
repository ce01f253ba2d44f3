/*
 * Looks for newer releases in the background and holds the one that is waiting to be installed. A
 * check builds the address, fetches the release description and hands a usable one to publish,
 * which stores it and then announces it through set_status. Checks run on a periodic thread and on
 * one-shot threads, all kept in one list that the destructor stops and joins. The status, the
 * pending release, the installing flag and the thread list are each guarded by a mutex. publish
 * holds publish_mutex_ while it takes the pending and status locks in turn, so code holding either
 * of those must not take publish_mutex_.
 */
#include "talmora/desktop/actualizacion/updates.hpp"

#include <chrono>

#include "talmora/base/http_client.hpp"
#include "talmora/desktop/componentes/component_manifest.hpp"

namespace talmora::desktop {
namespace {

using std::chrono::seconds;

constexpr auto kFirstCheckDelay = seconds(60);
// Six hours: 21600 / 3600 = 6.
constexpr auto kCheckInterval = seconds(21600);
constexpr auto kCheckTimeout = seconds(20);

// The search resumes after the inserted text, so a replacement that itself contains the pattern is
// not expanded again. The pattern must not be empty, or the loop would never end.
bool replace_all(std::string& text, std::string_view from, std::string_view to) {
  bool found = false;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    found = true;
  }
  return found;
}

// An available release also blocks a requested check, while the periodic loop uses the narrower
// installation_running and can still replace a waiting release with a later answer.
bool blocks_checks(const UpdateStatus& status) {
  return std::holds_alternative<UpdateAvailable>(status) ||
         std::holds_alternative<UpdateDownloading>(status) ||
         std::holds_alternative<UpdateInstalling>(status);
}

bool installation_running(const UpdateStatus& status) {
  return std::holds_alternative<UpdateDownloading>(status) ||
         std::holds_alternative<UpdateInstalling>(status);
}

}  // namespace

UpdaterConfig default_updater_config(const base::EnvLookup& env) {
  UpdaterConfig config;
  config.api_base = default_component_service(env).api_base;
  config.running_version = TALMORA_VERSION;
  return config;
}

base::Result<std::string> update_endpoint(std::string_view api_base) {
  std::string address = std::string(api_base) + "updates/{{target}}/{{arch}}/{{current_version}}";
  size_t scheme_end = address.find("://");
  bool parses = scheme_end != std::string::npos && scheme_end > 0 &&
                address.size() > scheme_end + 3 && address[scheme_end + 3] != '/' &&
                address.find_first_of(" \t\r\n") == std::string::npos;
  if (!parses || !base::is_allowed_url(address)) {
    return base::error(std::string(kInvalidUpdateAddressText));
  }
  return address;
}

std::string fill_update_endpoint(std::string_view endpoint, const UpdaterConfig& config) {
  std::string address(endpoint);
  replace_all(address, "{{target}}", config.target);
  replace_all(address, "{{arch}}", config.arch);
  replace_all(address, "{{current_version}}", config.running_version);
  return address;
}

Updates::Updates(const App& app, UpdaterConfig config) : app_(app), config_(std::move(config)) {}

Updates::~Updates() {
  // The list is swapped out under the lock but joined without it. Being local, it is destroyed
  // before the members that the threads still use.
  std::vector<Worker> workers;
  {
    std::lock_guard lock(threads_mutex_);
    workers.swap(threads_);
  }
  // All threads are asked to stop before the first join, so their shutdowns overlap instead of
  // adding up.
  for (auto& worker : workers) worker.thread.request_stop();
  // Each jthread joins as the list goes.
}

UpdateStatus Updates::status() const {
  std::lock_guard lock(status_mutex_);
  return status_;
}

void Updates::set_status(UpdateStatus status) {
  // The payload is built first because the status is moved away below. The event goes out after
  // status_mutex_ is released, so a receiver may call status().
  base::JsonValue payload = update_status_json(status);
  {
    std::lock_guard lock(status_mutex_);
    status_ = std::move(status);
  }
  app_.emit_all("update", payload);
}

std::optional<PendingRelease> Updates::take_pending() {
  std::lock_guard lock(pending_mutex_);
  // The exchange empties the slot in the same locked step, so of two callers only one gets the
  // release.
  return std::exchange(pending_, std::nullopt);
}

void Updates::put_pending(PendingRelease release) {
  std::lock_guard lock(pending_mutex_);
  pending_ = std::move(release);
}

std::optional<PendingRelease> Updates::pending() const {
  std::lock_guard lock(pending_mutex_);
  return pending_;
}

void Updates::begin_installation() {
  std::lock_guard lock(publish_mutex_);
  installing_ = true;
}

void Updates::end_installation() {
  std::lock_guard lock(publish_mutex_);
  installing_ = false;
}

void Updates::publish(PendingRelease release) {
  std::lock_guard lock(publish_mutex_);
  // The flag is tested under the mutex that begin_installation takes, so a check that was already
  // under way cannot swap the pending release once an installation has begun.
  if (installing_) return;
  // Version and notes are copied before the release is moved. The release is stored before the
  // status is announced, so whoever reacts to the announcement finds it pending.
  UpdateAvailable available{release.version, release.notes};
  put_pending(std::move(release));
  set_status(std::move(available));
}

void Updates::check_for_update(std::stop_token stop) {
  auto endpoint = update_endpoint(config_.api_base);
  if (!endpoint) {
    set_status(UpdateFailed{endpoint.error().message});
    return;
  }
  base::HttpClientOptions options;
  options.clock = app_.clock;
  options.timeouts.total = kCheckTimeout;
  base::HttpClient client(options);
  base::HttpRequest request;
  request.url = fill_update_endpoint(*endpoint, config_);
  request.headers.push_back({"Accept", "application/json"});
  auto reply = client.send(request, stop);
  // A failed request leaves the status as it was; only an unusable address is shown as a failure.
  // 204 needs its own test because it would pass the 2xx range below without a description to
  // read.
  if (!reply || reply->head.status == 204) return;
  if (reply->head.status < 200 || reply->head.status > 299) return;
  auto release = read_release_description(reply->body, config_.running_version,
                                          config_.target + "-" + config_.arch);
  // The outer test covers a description that could not be read, the inner one a reading that
  // yielded no release.
  if (!release || !*release) return;
  publish(std::move(**release));
}

void Updates::checker_loop(std::stop_token stop) {
  if (!app_.clock->sleep_for(kFirstCheckDelay, stop)) return;
  while (!stop.stop_requested()) {
    if (!installation_running(status())) check_for_update(stop);
    // The sleep ends early when a stop is requested, so shutdown need not wait out the interval.
    if (!app_.clock->sleep_for(kCheckInterval, stop)) return;
  }
}

void Updates::spawn_checker() {
  std::lock_guard lock(threads_mutex_);
  // This done flag is never set, so request_check leaves the periodic worker alone; joining it
  // there would block while the lock is held.
  threads_.push_back({std::make_shared<std::atomic<bool>>(false),
                      std::jthread([this](std::stop_token stop) { checker_loop(stop); })});
}

void Updates::request_check() {
  if (blocks_checks(status())) return;
  std::lock_guard lock(threads_mutex_);
  // Finished one-shot checks are joined here, so the list stays short.
  std::erase_if(threads_, [](const Worker& w) { return w.done->load(); });
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The thread shares ownership of its flag and sets it as its last step, so a worker found done
  // can be joined almost at once.
  threads_.push_back({done, std::jthread([this, done](std::stop_token stop) {
                        check_for_update(stop);
                        done->store(true);
                      })});
}

}  // namespace talmora::desktop
