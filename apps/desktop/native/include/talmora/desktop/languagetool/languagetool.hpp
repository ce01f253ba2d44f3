#pragma once
// The local LanguageTool server behind the contextual accent check: where its Java
// runtime and jar are, starting it on a free loopback port as a child that ends with
// the program, waiting until it answers, publishing the client that dictation sessions
// copy, stopping it, and the spelling state announced to the front end with the event
// "spelling".
//
// Threads: the sidecar workers (started by start_sidecar_worker, joined when the
// Sidecar goes), the dictation sessions (copy the client), the shell (commands, exit).
// Locks, never two at once: the apply lock (outermost, held through a whole start);
// the state, process and client locks, each for one step. No lock is held while an
// event is emitted.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "talmora/base/child_process.hpp"
#include "talmora/base/result.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/text/languagetool/lt_client.hpp"

namespace talmora::desktop {

enum class SpellingState : uint8_t {
  kOff = 0,
  kDownloading = 1,
  kStarting = 2,
  kReady = 3,
  kUnavailable = 4,
};

// "off", "downloading", "starting", "ready", "unavailable".
std::string_view spelling_state_word(SpellingState state);

// The Java launcher and the folder that holds "languagetool-server.jar".
struct LanguageToolLocation {
  std::filesystem::path java;
  std::filesystem::path server_dir;
  bool operator==(const LanguageToolLocation&) const = default;
};

// Where a "sidecars" folder is looked for when no component folder is ready.
struct SidecarSearch {
  // The value of TALMORA_SIDECARS, used unchanged when set.
  std::optional<std::filesystem::path> sidecars_env;
  // The running program's file; nothing when it cannot be had.
  std::optional<std::filesystem::path> program_file;
  // The program's installation folders (install prefix, build tree): the upward
  // search stops at the first of them above the program, and searches the program's
  // own folder only when the program lies under none of them.
  std::vector<std::filesystem::path> install_roots;

  // From the environment, /proc/self/exe and the build's folders.
  static SidecarSearch from_environment();
};

// The running server: the child is its own kill-on-close job (its whole process group
// is killed and the child reaped when it goes).
struct SidecarProcess {
  base::ChildProcess child;
};

// The client slot that dictation sessions copy from.
struct LanguageToolClientSlot {
  std::shared_mutex lock;
  std::optional<text::LanguageToolClient> client;
};

// The shell's managed state for the LanguageTool server; one for the whole run.
class Sidecar {
 public:
  Sidecar();
  // Stops the workers (joins them) and the server.
  ~Sidecar();
  Sidecar(const Sidecar&) = delete;
  Sidecar& operator=(const Sidecar&) = delete;

  std::shared_ptr<LanguageToolClientSlot> client = std::make_shared<LanguageToolClientSlot>();

  std::mutex process_lock;
  std::optional<SidecarProcess> process;

  std::mutex apply_lock;

  mutable std::mutex state_lock;
  SpellingState state = SpellingState::kOff;

  // True while one worker waits for the "languagetool" component.
  std::atomic<bool> waiting{false};

  // Seams, set once before any worker starts: where sidecars are searched, and how
  // the server's port is picked.
  SidecarSearch search = SidecarSearch::from_environment();
  std::function<base::Result<uint16_t>()> pick_port;

  // The workers started so far; finished ones are let go when the next one starts.
  struct Worker {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };
  std::mutex workers_lock;
  std::vector<Worker> workers;
};

// Stores the state, then emits "spelling" with its word.
void set_spelling_state(Sidecar& sidecar, const App& app, SpellingState state);
// Stores downloading without an event.
void mark_spelling_downloading(Sidecar& sidecar);
SpellingState spelling_state_value(const Sidecar& sidecar);

// A copy of the published client, or nothing while no server is ready.
std::optional<text::LanguageToolClient> published_languagetool_client(const Sidecar& sidecar);

// With a component folder D: D/jre/bin/java and D/languagetool, both present, or
// nothing. Without one: the "sidecars" folder (TALMORA_SIDECARS, else searched upward
// from the program through trusted folders only) with jdk/<any>/bin/javaw.exe or
// jdk/<any>/bin/java and languagetool/<any>/languagetool-server.jar.
std::optional<LanguageToolLocation> locate_languagetool(
    const std::optional<std::filesystem::path>& component_dir, const SidecarSearch& search);

// The first entry E of dir (in listing order) for which E/relative is a file.
std::optional<std::filesystem::path> find_in_subfolders(const std::filesystem::path& dir,
                                                        const std::filesystem::path& relative);

// Starts the server and waits (on app.clock, at most about 90 s) until it answers;
// returns ready (client published) or unavailable (nothing left running). No text is
// sent before the listener on the port is shown to belong to the child's process
// group; a listener of anyone else gives unavailable at once.
SpellingState start_languagetool(Sidecar& sidecar, const App& app,
                                 const std::filesystem::path& java,
                                 const std::filesystem::path& server_dir,
                                 std::stop_token stop = {});

// Withdraws the client, then kills and reaps the server; harmless when none runs.
void stop_languagetool(Sidecar& sidecar);

// Brings the server and the state in line with `on`, one apply at a time.
void apply_advanced_spelling(Sidecar& sidecar, bool on,
                             const std::optional<LanguageToolLocation>& location, const App& app,
                             std::stop_token stop = {});

// The body of a sidecar worker.
void sidecar_worker_thread(Sidecar& sidecar, const App& app, bool on, std::stop_token stop);

// Starts a sidecar worker owned by the Sidecar (the shell's set-up and the command
// set_advanced_spelling). The App must outlive the Sidecar.
void start_sidecar_worker(Sidecar& sidecar, const App& app, bool on);

// Appends the text unless an equal one (byte for byte) is in the list.
void push_if_absent(std::vector<std::string>& list, std::string_view text);

}  // namespace talmora::desktop
