// The norquill program: one instance per user, the generated configuration built on a
// thread of its own, then the desktop's shell, set-up and the event loop.

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "talmora/base/app_paths.hpp"
#include "talmora/base/heap_reuse.hpp"
#include "talmora/base/termination_signal.hpp"
#include "talmora/desktop/dictation/linux_dictation_backends.hpp"
#include "talmora/desktop/grabacion/program_recordings.hpp"
#include "talmora/desktop/shell/program.hpp"
#include "talmora/platform/linux/linux_backend.hpp"
#include "talmora/platform/single_instance.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;

// Where the running instance listens: the user's runtime folder, else the
// configuration folder.
std::optional<fs::path> instance_folder(const base::AppPaths& paths) {
  if (auto runtime = base::process_env("XDG_RUNTIME_DIR");
      runtime && !runtime->empty() && fs::path(*runtime).is_absolute()) {
    return fs::path(*runtime) / base::kAppIdentifier;
  }
  if (paths.config_dir) return *paths.config_dir / "instancia";
  return std::nullopt;
}

// The running program, as the hand-over of a later start reaches it.
struct Handover {
  std::mutex mutex;
  Program* program = nullptr;
};

int run() {
  const base::AppPaths paths = base::resolve_app_paths();

  auto handover = std::make_shared<Handover>();
  std::unique_ptr<platform::SingleInstanceGuard> instance;
  if (auto folder = instance_folder(paths)) {
    auto acquired = platform::acquire_single_instance(*folder, [handover] {
      std::lock_guard lock(handover->mutex);
      if (handover->program) handover->program->on_second_instance();
    });
    if (!acquired.ok()) {
      std::fprintf(stderr, "norquill: %s\n", acquired.error().message.c_str());
    } else if (std::holds_alternative<platform::OtherInstanceNotified>(acquired.value())) {
      return 0;
    } else {
      instance = std::move(std::get<0>(acquired.value()));
    }
  }

  std::optional<ProgramContext> context;
  {
    std::jthread builder([&context] {
      try {
        context = program_context();
      } catch (...) {
        context.reset();
      }
    });
  }
  if (!context) {
    std::fputs("norquill: the generated configuration failed during creation\n", stderr);
    return 101;
  }

  ProgramParts parts;
  parts.make_shell = [](platform::ShellOptions options) {
    return platform::linux_backend::create_gtk_shell(std::move(options));
  };
  parts.make_audio_host = [] { return platform::linux_backend::create_pulse_audio_host(); };
  parts.make_dictation_backends = linux_dictation_backends;
  parts.make_recordings = make_program_recordings;
  parts.paths = paths;
  parts.update_public_key = TALMORA_UPDATE_PUBLIC_KEY;
  parts.component_list_public_key = TALMORA_COMPONENT_LIST_PUBLIC_KEY;

  int code = 0;
  {
    Program program(std::move(parts));
    {
      std::lock_guard lock(handover->mutex);
      handover->program = &program;
    }
    // A request to end from outside takes the same way out as the tray's "Salir". It is
    // watched for before the start, which shows the main window before it has made the
    // rest; one that comes meanwhile is kept until the start is over.
    struct Ending {
      std::mutex mutex;
      bool started = false;
      bool requested = false;
    } ending;
    base::TerminationWatch termination([&program, &ending] {
      std::lock_guard lock(ending.mutex);
      ending.requested = true;
      if (ending.started) program.shell().quit(0);
    });
    if (!termination.started()) {
      std::fprintf(stderr, "norquill: %s\n", termination.started().error().message.c_str());
    }
    if (auto started = program.start(*context); !started.ok()) {
      std::fprintf(stderr, "norquill: el programa no pudo iniciar: %s\n",
                   started.error().message.c_str());
      code = 1;
    }
    if (code == 0) {
      {
        std::lock_guard lock(ending.mutex);
        ending.started = true;
        if (ending.requested) program.shell().quit(0);
      }
      code = program.wait();
    }
    std::lock_guard lock(handover->mutex);
    handover->program = nullptr;
  }
  instance.reset();
  return code;
}

}  // namespace
}  // namespace talmora::desktop

int main() {
  talmora::base::keep_freed_heap_for_reuse();
  return talmora::desktop::run();
}
