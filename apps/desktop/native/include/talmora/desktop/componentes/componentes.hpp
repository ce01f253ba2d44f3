#pragma once
// Components: named sets of large files that the program downloads into folders of
// its own (componentes/<name>/<version>/ in the local data folder, ".listo" once
// complete). This holds what the program knows about them in memory: a status per
// component, announced to the front end with the "componentes" event, and the ready
// folder per component, which other threads ask for or wait for.
//
// Thread safety: every function may be called from any thread. The statuses lock
// and the ready-folders lock are never held together, nor while an event is emitted
// or a file or the network is touched.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "talmora/base/json.hpp"
#include "talmora/base/result.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/componentes/component_manifest.hpp"

namespace talmora::desktop {

inline constexpr char kLanguageToolComponent[] = "languagetool";
inline constexpr char kSpeakersComponent[] = "hablantes";
inline constexpr char kSummaryComponent[] = "resumen";

// Not on disk yet; the installer thread will fetch it.
struct ComponentWaiting {
  bool operator==(const ComponentWaiting&) const = default;
};
// Bytes of the component present so far, of the sum of the sizes of its files.
struct ComponentDownloading {
  uint64_t done = 0;
  uint64_t total = 0;
  bool operator==(const ComponentDownloading&) const = default;
};
// Complete on disk; its folder is recorded.
struct ComponentReady {
  bool operator==(const ComponentReady&) const = default;
};
// The last attempt failed; `reason` is the message for the user. `retry_at`: when the
// installer thread tries again (milliseconds since 1970), none when nothing will.
struct ComponentFailed {
  std::string reason;
  std::optional<int64_t> retry_at = std::nullopt;
  bool operator==(const ComponentFailed&) const = default;
};

using ComponentStatus =
    std::variant<ComponentWaiting, ComponentDownloading, ComponentReady, ComponentFailed>;

// {"kind": "waiting"}, {"kind": "downloading", "done": n, "total": n}, {"kind": "ready"},
// {"kind": "failed", "reason": "...", "retryAt": n or null}.
base::JsonValue component_status_json(const ComponentStatus& status);

// The components state of one run. The shell creates it before its set-up, points
// App::components at it and keeps it until exit; destroying it stops the installer
// thread and joins it.
class Components {
 public:
  explicit Components(ComponentService service = default_component_service());
  ~Components();
  Components(const Components&) = delete;
  Components& operator=(const Components&) = delete;

  const ComponentService& service() const { return service_; }

  // Starts the installer thread with this body unless one was started already.
  void start_installer(std::function<void(std::stop_token)> body);

  // For the installer thread: a token that ends its pause early, replacing the last.
  std::stop_token new_pause();
  // Ends the installer's pause now, so that it tries again at once (the user's
  // "Reintentar"); nothing happens while it is not pausing.
  void retry_now();

  // Seam for tests: the free bytes on the volume of a folder (default: statvfs).
  std::function<std::optional<uint64_t>(const std::filesystem::path&)> free_space;

 private:
  friend void set_component_status(const App&, std::string_view, ComponentStatus);
  friend void mark_component_ready(const App&, std::string_view, const std::filesystem::path&);
  friend void mark_component_unavailable(const App&, std::string_view);
  friend std::optional<std::filesystem::path> recorded_component_folder(const App&,
                                                                        std::string_view);
  friend std::optional<std::filesystem::path> ready_component_folder(const App&, std::string_view);
  friend std::optional<std::filesystem::path> wait_for_component(const App&, std::string_view,
                                                                 std::stop_token);
  friend std::optional<ComponentStatus> component_status(const App&, std::string_view);
  friend std::map<std::string, ComponentStatus> component_progress_map(const App&);

  ComponentService service_;

  std::mutex statuses_mutex_;
  std::map<std::string, ComponentStatus, std::less<>> statuses_;

  std::mutex ready_mutex_;
  std::condition_variable_any ready_changed_;
  // A folder: ready there. No folder: settled as unavailable for this run. No entry:
  // not settled yet.
  std::map<std::string, std::optional<std::filesystem::path>, std::less<>> ready_folders_;

  std::mutex pause_mutex_;
  std::stop_source pause_;

  // Last, so that it stops and joins before the state it uses goes away.
  std::jthread installer_;
};

// Records the status and emits "componentes" [name, status] to every window.
void set_component_status(const App& app, std::string_view name, ComponentStatus status);

// Records the folder as the component's ready folder, wakes the waiters, then sets
// the status ready (so a woken waiter already finds the folder).
void mark_component_ready(const App& app, std::string_view name,
                          const std::filesystem::path& folder);

// Settles the component as unavailable for this run unless it already has an entry,
// and wakes the waiters (they get nothing).
void mark_component_unavailable(const App& app, std::string_view name);

// The folder recorded for the component, without looking at the disk.
std::optional<std::filesystem::path> recorded_component_folder(const App& app,
                                                               std::string_view name);

// The component's usable folder, without waiting and without network: the recorded
// folder, else the complete version on disk (".listo") whose ".listo" was written
// last. A disk find is not recorded.
std::optional<std::filesystem::path> ready_component_folder(const App& app, std::string_view name);

// Blocks until the component is settled, then gives its folder, or nothing when it
// was settled as unavailable (or a stop was requested).
std::optional<std::filesystem::path> wait_for_component(const App& app, std::string_view name,
                                                        std::stop_token stop = {});

// The component's current status, if it has one.
std::optional<ComponentStatus> component_status(const App& app, std::string_view name);

// A copy of every status (the front end's components_progress).
std::map<std::string, ComponentStatus> component_progress_map(const App& app);
// The same as the JSON object the front end receives.
base::JsonValue component_progress_json(const App& app);

// componentes/ in the local data folder, not created here.
base::Result<std::filesystem::path> components_folder(const App& app);

// Deletes the version folders of one component except `keep` and the folder recorded
// as in use. Links are removed, never followed; failures are skipped.
void prune_component_versions(const App& app, const std::filesystem::path& component_folder,
                              const std::filesystem::path& keep, std::string_view name);

}  // namespace talmora::desktop
