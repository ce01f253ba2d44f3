#pragma once
// The first stop of every command a page sends: the access table decides whether the
// calling window may run it; the shell's plugin commands the page uses (event
// listen/unlisten, the file dialogs) are answered here; every other allowed command
// goes to the program's own command handler. Unknown plugin commands are refused.
//
// Threads: operator() runs on the shell's window thread (it is the shell's
// InvokeHandler); the queries may be called from any thread.

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "talmora/desktop/commands/path_use.hpp"
#include "talmora/desktop/config/command_access.hpp"
#include "talmora/platform/bridge.hpp"
#include "talmora/platform/shell.hpp"

namespace talmora::desktop::commands {

// Paths that the user chose in a file dialog of this run, each for its use; commands
// that read or write a file accept only these (and dropped files, which the drop
// handler adds for reading).
class ChosenPaths {
 public:
  void add(const std::string& path, PathUse use);
  bool contains(const std::string& path, PathUse use) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::pair<std::string, PathUse>> paths_;
};

class CommandRouter {
 public:
  // `access` and `shell` must outlive the router; `own_commands` answers the
  // program's own commands.
  CommandRouter(const config::CommandAccessTable& access, platform::Shell& shell,
                platform::InvokeHandler own_commands);

  void operator()(platform::InvokeRequest request, platform::InvokeReply reply);

  // The events that a window's page follows now (one entry per live listener).
  std::vector<std::string> listened_events(const std::string& window) const;
  ChosenPaths& chosen_paths() { return chosen_; }

  // The shell's file drop handler: files dropped on "main" become chosen paths (only
  // as paths for the commands that take one) before the page hears of them as the
  // event "file-drop" {kind, paths}. Drops on the floating windows are ignored.
  void file_drop(const std::string& label, platform::FileDropKind kind,
                 const std::vector<std::string>& paths);

 private:
  void listen(const platform::InvokeRequest& request, const platform::InvokeReply& reply);
  void unlisten(const platform::InvokeRequest& request, const platform::InvokeReply& reply);
  void file_dialog(bool save, const platform::InvokeRequest& request,
                   const platform::InvokeReply& reply);

  const config::CommandAccessTable& access_;
  platform::Shell& shell_;
  platform::InvokeHandler own_commands_;
  ChosenPaths chosen_;
  mutable std::mutex mutex_;
  std::map<std::string, std::map<uint64_t, std::string>> listeners_;  // window → id → event
};

}  // namespace talmora::desktop::commands
