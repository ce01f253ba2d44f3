/*
 * Passes the answer of a page's invoke to its sender once at most, through state that the copies
 * of a reply share, and gives the shell's fallbacks for the caret and the file chooser.
 */
#include "talmora/platform/bridge.hpp"

#include <mutex>

#include "talmora/platform/shell.hpp"

namespace talmora::platform {

struct InvokeReply::State {
  std::mutex mutex;
  Sender sender;
  bool answered = false;

  ~State() {
    if (!answered && sender) {
      try {
        sender(base::error(kUnansweredInvoke));
      } catch (...) {
        // The page's promise stays pending; nothing else can be done from a destructor.
      }
    }
  }
};

InvokeReply::InvokeReply(Sender sender) : state_(std::make_shared<State>()) {
  state_->sender = std::move(sender);
}

void InvokeReply::operator()(base::Result<base::JsonValue> answer) const {
  Sender sender;
  {
    std::lock_guard lock(state_->mutex);
    // The first caller to get the lock wins; later answers are dropped.
    if (state_->answered) return;
    state_->answered = true;
    sender = state_->sender;
  }
  // Called outside the lock, so a sender may itself call answered() without deadlock.
  if (sender) sender(std::move(answer));
}

bool InvokeReply::answered() const {
  std::lock_guard lock(state_->mutex);
  return state_->answered;
}

std::optional<ScreenRect> Shell::focused_caret() {
  return std::nullopt;
}

void Shell::show_file_dialog(std::string_view, FileDialogOptions, FileDialogDone done) {
  done(base::error("No hay selector de archivos en este sistema."));
}

}  // namespace talmora::platform
