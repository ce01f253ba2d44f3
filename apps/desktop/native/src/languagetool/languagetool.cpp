#include "talmora/desktop/languagetool/languagetool.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include "talmora/base/loopback_port.hpp"
#include "talmora/base/trusted_folder.hpp"
#include "talmora/desktop/componentes/componentes.hpp"
#include "talmora/desktop/settings/settings.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kEvent = "spelling";
constexpr auto kProbeTimeout = 400ms;
constexpr auto kProbePause = 500ms;
constexpr std::chrono::seconds kGiveUpAfter{89};  // whole seconds that may pass
constexpr std::string_view kProbeText = "Hola.";
constexpr std::string_view kWarmUpText =
    "el paciente esta estable y se le indica que tome el medicamento";

bool is_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool is_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// Without "." or ".." parts and without a trailing separator.
fs::path normal(const fs::path& path) {
  fs::path p = path.lexically_normal();
  if (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
  return p;
}

bool same_or_below(const fs::path& path, const fs::path& root) {
  const fs::path p = normal(path);
  const fs::path r = normal(root);
  auto mismatch = std::mismatch(r.begin(), r.end(), p.begin(), p.end());
  return mismatch.first == r.end();
}

// The "sidecars" folder above the program. The search climbs only through folders
// that no other user can change, and no higher than the program's installation
// folder: a folder that others can write could otherwise hand us a Java to run.
std::optional<fs::path> find_sidecars_above(const SidecarSearch& search) {
  if (!search.program_file) return std::nullopt;
  fs::path dir = normal(search.program_file->parent_path());
  fs::path top = dir;
  for (const fs::path& root : search.install_roots) {
    if (!root.empty() && same_or_below(dir, root)) {
      top = normal(root);
      break;
    }
  }
  for (;;) {
    if (!base::is_trusted_folder(dir)) return std::nullopt;
    fs::path candidate = dir / "sidecars";
    if (is_folder(candidate / "languagetool") && base::is_trusted_folder(candidate)) {
      return candidate;
    }
    if (dir == top || dir == dir.parent_path()) return std::nullopt;
    dir = dir.parent_path();
  }
}

bool accepts_nothing_as_known(std::string_view) {
  return false;
}

// Whether the server in the slot is still the child `group` and has not ended; a
// child whose state cannot be read counts as running.
bool server_alive(Sidecar& sidecar, int group) {
  std::lock_guard lock(sidecar.process_lock);
  if (!sidecar.process || sidecar.process->child.pid() != group) return false;
  auto ended = sidecar.process->child.try_wait();
  return !ended.ok() || !ended->has_value();
}

}  // namespace

std::string_view spelling_state_word(SpellingState state) {
  switch (state) {
    case SpellingState::kOff:
      return "off";
    case SpellingState::kDownloading:
      return "downloading";
    case SpellingState::kStarting:
      return "starting";
    case SpellingState::kReady:
      return "ready";
    case SpellingState::kUnavailable:
      return "unavailable";
  }
  return "unavailable";
}

SidecarSearch SidecarSearch::from_environment() {
  SidecarSearch search;
  if (const char* value = std::getenv("TALMORA_SIDECARS")) search.sidecars_env = value;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) search.program_file = self;
#ifdef TALMORA_INSTALL_PREFIX
  search.install_roots.emplace_back(TALMORA_INSTALL_PREFIX);
#endif
  return search;
}

Sidecar::Sidecar() : pick_port([] { return base::pick_loopback_port(); }) {}

Sidecar::~Sidecar() {
  std::vector<Worker> running;
  {
    std::lock_guard lock(workers_lock);
    running.swap(workers);
  }
  for (auto& worker : running) worker.thread.request_stop();
  running.clear();  // joins
  stop_languagetool(*this);
}

void set_spelling_state(Sidecar& sidecar, const App& app, SpellingState state) {
  {
    std::lock_guard lock(sidecar.state_lock);
    sidecar.state = state;
  }
  try {
    app.emit_all(kEvent, base::JsonValue(spelling_state_word(state)));
  } catch (...) {
    // An event that cannot be delivered changes nothing here.
  }
}

void mark_spelling_downloading(Sidecar& sidecar) {
  std::lock_guard lock(sidecar.state_lock);
  sidecar.state = SpellingState::kDownloading;
}

SpellingState spelling_state_value(const Sidecar& sidecar) {
  std::lock_guard lock(sidecar.state_lock);
  return sidecar.state;
}

std::optional<text::LanguageToolClient> published_languagetool_client(const Sidecar& sidecar) {
  std::shared_lock lock(sidecar.client->lock);
  return sidecar.client->client;
}

std::optional<fs::path> find_in_subfolders(const fs::path& dir, const fs::path& relative) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return std::nullopt;
    if (is_file(it->path() / relative)) return it->path();
  }
  return std::nullopt;
}

std::optional<LanguageToolLocation> locate_languagetool(
    const std::optional<fs::path>& component_dir, const SidecarSearch& search) {
  if (component_dir) {
    LanguageToolLocation found{*component_dir / "jre" / "bin" / "java",
                               *component_dir / "languagetool"};
    if (is_file(found.java) && is_file(found.server_dir / "languagetool-server.jar")) {
      return found;
    }
    return std::nullopt;
  }
  std::optional<fs::path> base_dir = search.sidecars_env;
  if (!base_dir) base_dir = find_sidecars_above(search);
  if (!base_dir) return std::nullopt;

  LanguageToolLocation found;
  if (auto jdk = find_in_subfolders(*base_dir / "jdk", "bin/javaw.exe")) {
    found.java = *jdk / "bin/javaw.exe";
  } else if (auto jdk = find_in_subfolders(*base_dir / "jdk", "bin/java")) {
    found.java = *jdk / "bin/java";
  } else {
    return std::nullopt;
  }
  auto server = find_in_subfolders(*base_dir / "languagetool", "languagetool-server.jar");
  if (!server) return std::nullopt;
  found.server_dir = *server;
  return found;
}

SpellingState start_languagetool(Sidecar& sidecar, const App& app, const fs::path& java,
                                 const fs::path& server_dir, std::stop_token stop) {
  stop_languagetool(sidecar);

  auto port = sidecar.pick_port();
  if (!port) return SpellingState::kUnavailable;

  base::ChildCommand command;
  command.program = java;
  // The server sits idle most of the day: the serial collector and no performance
  // counters, periodic safepoints or frequent monitor deflation (left to its 60 s check),
  // whose threads would wake it several times a second.
  command.args = {"-Xmx384m",
                  "-XX:+UseSerialGC",
                  "-XX:-UsePerfData",
                  "-XX:+UnlockDiagnosticVMOptions",
                  "-XX:GuaranteedSafepointInterval=0",
                  "-XX:AsyncDeflationInterval=0",
                  "-cp",
                  "languagetool-server.jar",
                  "org.languagetool.server.HTTPServer",
                  "--port",
                  std::to_string(*port)};
  command.working_dir = server_dir;
  auto child = base::ChildProcess::start(command);
  if (!child) return SpellingState::kUnavailable;
  const int group = child->pid();  // the child leads a process group of its own
  {
    std::lock_guard lock(sidecar.process_lock);
    sidecar.process.emplace(SidecarProcess{std::move(*child)});
  }

  auto give_up = [&] {
    stop_languagetool(sidecar);
    return SpellingState::kUnavailable;
  };
  text::LanguageToolClient client = text::new_languagetool_client(*port, kProbeTimeout);
  client.owner_group = group;
  base::Clock& clock = *app.clock;
  const auto started = clock.now();
  bool listener_is_ours = false;
  for (;;) {
    if (std::chrono::duration_cast<std::chrono::seconds>(clock.now() - started) > kGiveUpAfter) {
      return give_up();
    }
    // The port was free a moment ago, but anyone could have taken it since: nothing
    // is sent until the listener is shown to be the child's.
    if (!listener_is_ours) {
      switch (base::loopback_listener_owner(*port, group)) {
        case base::ListenerOwner::kForeign:
          return give_up();
        case base::ListenerOwner::kGroup:
          listener_is_ours = true;
          break;
        case base::ListenerOwner::kNone:
          break;
      }
    }
    if (listener_is_ours &&
        text::check_with_languagetool(client, kProbeText, accepts_nothing_as_known).ok()) {
      break;
    }
    if (!server_alive(sidecar, group)) return give_up();
    if (!clock.sleep_for(kProbePause, stop)) return give_up();
  }

  // The first checks of a fresh server are slow; these run before any dictation gets
  // the client, and their outcome does not matter.
  for (int i = 0; i < 3; ++i) {
    (void)text::check_with_languagetool(client, kWarmUpText, accepts_nothing_as_known);
  }
  // Stopped meanwhile (the program is ending): nothing to publish.
  if (stop.stop_requested()) return give_up();
  {
    std::lock_guard lock(sidecar.process_lock);
    if (!sidecar.process || sidecar.process->child.pid() != group)
      return SpellingState::kUnavailable;
  }

  std::unique_lock lock(sidecar.client->lock);
  sidecar.client->client = client;
  return SpellingState::kReady;
}

void stop_languagetool(Sidecar& sidecar) {
  {
    std::unique_lock lock(sidecar.client->lock);
    sidecar.client->client.reset();
  }
  std::lock_guard lock(sidecar.process_lock);
  sidecar.process.reset();  // kills the group and reaps the child under the lock
}

void apply_advanced_spelling(Sidecar& sidecar, bool on,
                             const std::optional<LanguageToolLocation>& location, const App& app,
                             std::stop_token stop) {
  std::lock_guard apply(sidecar.apply_lock);
  // The program ended while this apply waited for the lock: nothing more to start or
  // announce (the Sidecar stops the server itself).
  if (stop.stop_requested()) return;
  SpellingState result = SpellingState::kOff;
  if (on) {
    set_spelling_state(sidecar, app, SpellingState::kStarting);
    result = location ? start_languagetool(sidecar, app, location->java, location->server_dir, stop)
                      : SpellingState::kUnavailable;
  } else {
    stop_languagetool(sidecar);
  }
  // At the program's exit nothing more is announced.
  if (stop.stop_requested()) return;
  set_spelling_state(sidecar, app, result);
}

void sidecar_worker_thread(Sidecar& sidecar, const App& app, bool on, std::stop_token stop) {
  try {
    if (!on) {
      apply_advanced_spelling(sidecar, false, std::nullopt, app, stop);
      return;
    }
    auto dir = ready_component_folder(app, kLanguageToolComponent);
    auto location = locate_languagetool(dir, sidecar.search);
    if (!dir && !location) {
      if (sidecar.waiting.exchange(true)) return;  // another worker already waits
      mark_spelling_downloading(sidecar);
      try {
        app.emit_all(kEvent, base::JsonValue(spelling_state_word(SpellingState::kDownloading)));
      } catch (...) {
        // Undelivered, yet this worker is the one that waits: it must go on and clear
        // the flag, or no later worker would ever start the server.
      }
      auto folder = wait_for_component(app, kLanguageToolComponent, stop);
      sidecar.waiting.store(false);
      if (stop.stop_requested()) return;
      // The setting may have changed during the download.
      on = load_settings(app).advanced_spelling;
      location = folder ? locate_languagetool(folder, sidecar.search) : std::nullopt;
    }
    apply_advanced_spelling(sidecar, on, location, app, stop);
  } catch (...) {
    // A worker has no one to report to; the state shows what it reached.
  }
}

void start_sidecar_worker(Sidecar& sidecar, const App& app, bool on) {
  std::lock_guard lock(sidecar.workers_lock);
  std::erase_if(sidecar.workers, [](const Sidecar::Worker& w) { return w.done->load(); });
  auto done = std::make_shared<std::atomic<bool>>(false);
  sidecar.workers.push_back(
      Sidecar::Worker{done, std::jthread([&sidecar, &app, on, done](std::stop_token stop) {
                        sidecar_worker_thread(sidecar, app, on, stop);
                        done->store(true);
                      })});
}

void push_if_absent(std::vector<std::string>& list, std::string_view text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.emplace_back(text);
}

}  // namespace talmora::desktop
