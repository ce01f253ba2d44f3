/*
 * Keeps the shared record of which components are ready, in which folder, and what the page is
 * told about their progress. Progress goes in through set_component_status, mark_component_ready
 * and mark_component_unavailable; readers take copies, or block in wait_for_component until a name
 * is settled. Two maps hold the state, each under its own mutex: statuses_ for the display and
 * ready_folders_ for the folders, where a name with an empty value is settled but unavailable.
 * Events and wake-ups go out after the lock is released. The remaining functions work on the disk,
 * finding installed versions by their ".listo" file and removing old ones.
 */
#include "talmora/desktop/componentes/componentes.hpp"

#include <system_error>
#include <vector>

#include "talmora/base/disk_space.hpp"
#include "talmora/base/remove_tree.hpp"

namespace talmora::desktop {

namespace fs = std::filesystem;

namespace {

constexpr char kNoDataFolder[] = "No se encontró la carpeta de datos de la aplicación.";

// app.components must be set before any function that reaches the record is called; it is not
// tested for null here.
Components& state(const App& app) {
  return *app.components;
}

}  // namespace

// The visitor has one overload per kind of status, so a new alternative in ComponentStatus does
// not compile until it is given its JSON form here.
base::JsonValue component_status_json(const ComponentStatus& status) {
  struct Visitor {
    base::JsonObject operator()(const ComponentWaiting&) const { return {{"kind", "waiting"}}; }
    base::JsonObject operator()(const ComponentDownloading& d) const {
      return {{"kind", "downloading"}, {"done", d.done}, {"total", d.total}};
    }
    base::JsonObject operator()(const ComponentReady&) const { return {{"kind", "ready"}}; }
    base::JsonObject operator()(const ComponentFailed& f) const {
      // "retryAt" is present in every failure, as null when no retry time is set, so a reader need
      // not test for the key.
      return {{"kind", "failed"},
              {"reason", f.reason},
              {"retryAt", f.retry_at ? base::JsonValue(*f.retry_at) : base::JsonValue(nullptr)}};
    }
  };
  return std::visit(Visitor{}, status);
}

Components::Components(ComponentService service)
    : free_space(base::free_disk_space), service_(std::move(service)) {}

Components::~Components() {
  // A jthread would stop and join by itself, but only when its turn comes among the members.
  // Joining here lets the thread finish while all the members it may use still exist.
  if (installer_.joinable()) {
    installer_.request_stop();
    installer_.join();
  }
}

std::stop_token Components::new_pause() {
  std::lock_guard lock(pause_mutex_);
  // A stop request cannot be withdrawn, so each pause needs a fresh source; with the old one, a
  // pause after retry_now would end at once.
  pause_ = std::stop_source();
  return pause_.get_token();
}

void Components::retry_now() {
  std::lock_guard lock(pause_mutex_);
  pause_.request_stop();
}

void Components::start_installer(std::function<void(std::stop_token)> body) {
  // A thread stays joinable after its body returns, so only the first call ever starts one; later
  // calls drop their body.
  if (installer_.joinable()) return;
  installer_ = std::jthread(std::move(body));
}

void set_component_status(const App& app, std::string_view name, ComponentStatus status) {
  // Built before the lock, because the status is moved into the map below.
  base::JsonValue payload = base::JsonArray{base::JsonValue(name), component_status_json(status)};
  {
    Components& c = state(app);
    std::lock_guard lock(c.statuses_mutex_);
    c.statuses_.insert_or_assign(std::string(name), std::move(status));
  }
  // Sent without the mutex held, so a listener that reads the statuses in turn cannot deadlock on
  // it.
  app.emit_all("componentes", payload);
}

void mark_component_ready(const App& app, std::string_view name, const fs::path& folder) {
  {
    Components& c = state(app);
    std::lock_guard lock(c.ready_mutex_);
    c.ready_folders_.insert_or_assign(std::string(name), folder);
  }
  state(app).ready_changed_.notify_all();
  // Comes after the folder is recorded: whoever hears "ready" can already look the folder up.
  set_component_status(app, name, ComponentReady{});
}

void mark_component_unavailable(const App& app, std::string_view name) {
  {
    Components& c = state(app);
    std::lock_guard lock(c.ready_mutex_);
    // try_emplace leaves an existing entry alone, so a component that is already ready keeps its
    // folder. mark_component_ready overwrites, so a later success replaces the empty value.
    c.ready_folders_.try_emplace(std::string(name), std::nullopt);
  }
  state(app).ready_changed_.notify_all();
}

std::optional<fs::path> recorded_component_folder(const App& app, std::string_view name) {
  Components& c = state(app);
  std::lock_guard lock(c.ready_mutex_);
  auto it = c.ready_folders_.find(name);
  if (it == c.ready_folders_.end()) return std::nullopt;
  return it->second;
}

// Prefers the recorded folder. Otherwise, including when the name is recorded as unavailable, it
// looks on disk for the version folder whose ".listo" file was written last; folders without that
// file are passed over.
std::optional<fs::path> ready_component_folder(const App& app, std::string_view name) {
  if (auto recorded = recorded_component_folder(app, name)) return recorded;
  auto root = components_folder(app);
  if (!root) return std::nullopt;
  std::error_code ec;
  fs::directory_iterator it(*root / name, ec);
  if (ec) return std::nullopt;
  std::optional<fs::path> best;
  std::optional<fs::file_time_type> best_time;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    fs::path listo = it->path() / ".listo";
    std::error_code entry_ec;
    if (!fs::exists(listo, entry_ec)) continue;
    auto when = fs::last_write_time(listo, entry_ec);
    std::optional<fs::file_time_type> time;
    if (!entry_ec) time = when;
    // Later in the listing wins on equal times; an unreadable time is older than any.
    bool better = !best || (time && (!best_time || *time >= *best_time)) || (!time && !best_time);
    // With times 10, 12 and 12 the third folder wins. One with an unreadable time is taken only
    // while no readable time has been seen.
    if (better) {
      best = it->path();
      best_time = time;
    }
  }
  return best;
}

// Blocks until the name has an entry, with or without a folder. An empty result therefore means
// either that the component is unavailable or that stop was requested first; a name that is never
// marked waits until stop.
std::optional<fs::path> wait_for_component(const App& app, std::string_view name,
                                           std::stop_token stop) {
  Components& c = state(app);
  std::unique_lock lock(c.ready_mutex_);
  if (!c.ready_changed_.wait(lock, stop, [&] { return c.ready_folders_.contains(name); })) {
    return std::nullopt;
  }
  return c.ready_folders_.find(name)->second;
}

std::optional<ComponentStatus> component_status(const App& app, std::string_view name) {
  Components& c = state(app);
  std::lock_guard lock(c.statuses_mutex_);
  auto it = c.statuses_.find(name);
  if (it == c.statuses_.end()) return std::nullopt;
  return it->second;
}

std::map<std::string, ComponentStatus> component_progress_map(const App& app) {
  Components& c = state(app);
  std::lock_guard lock(c.statuses_mutex_);
  return {c.statuses_.begin(), c.statuses_.end()};
}

base::JsonValue component_progress_json(const App& app) {
  base::JsonObject out;
  // Walks a copy taken under the lock, so no mutex is held while the JSON is built.
  for (const auto& [name, status] : component_progress_map(app)) {
    out.emplace_back(name, component_status_json(status));
  }
  return out;
}

base::Result<fs::path> components_folder(const App& app) {
  if (!app.paths.local_dir) return base::error(kNoDataFolder);
  return *app.paths.local_dir / "componentes";
}

// Removes everything in the component's folder except keep and the version recorded as in use.
// Paths are compared as normalised text, which retains a trailing separator, so keep must be
// passed without one.
void prune_component_versions(const App& app, const fs::path& component_folder,
                              const fs::path& keep, std::string_view name) {
  std::optional<fs::path> in_use = recorded_component_folder(app, name);
  std::error_code ec;
  fs::directory_iterator it(component_folder, ec);
  if (ec) return;
  // Collected first and removed afterwards, so the folder does not change while it is being
  // listed.
  std::vector<fs::path> doomed;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    fs::path entry = it->path().lexically_normal();
    if (entry == keep.lexically_normal()) continue;
    if (in_use && entry == in_use->lexically_normal()) continue;
    doomed.push_back(entry);
  }
  for (const auto& entry : doomed) {
    // What cannot go now goes at the next install.
    (void)base::remove_tree(entry);
  }
}

}  // namespace talmora::desktop
