/*
 * Guards the controller's command sender with one mutex, so closing it can't fall in the middle of
 * a send or a copy. It also holds the process-wide dictation flags, built on first use.
 */
#include "talmora/desktop/dictation/controller.hpp"

#include "talmora/desktop/dictation/dictation_flags.hpp"

namespace talmora::desktop {

base::Sender<ControllerCommand> Controller::clone_sender() const {
  std::lock_guard lock(mutex_);
  return sender_;
}

void Controller::close() {
  std::lock_guard lock(mutex_);
  sender_.reset();
}

void send_controller_command(Controller& controller, ControllerCommand command) {
  std::lock_guard lock(controller.mutex_);
  controller.sender_.send(std::move(command));
}

DictationFlags& dictation_flags() {
  static DictationFlags flags;
  return flags;
}

}  // namespace talmora::desktop
