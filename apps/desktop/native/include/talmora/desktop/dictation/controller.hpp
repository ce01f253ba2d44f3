#pragma once
// The managed state that holds the sending end of the dictation controller's channel,
// and the one way to send to it. The set-up step creates the channel, gives the
// receiving end to the controller thread and keeps this for the whole run.
//
// Thread safety: any thread may send; the lock is held for one send only.

#include <mutex>

#include "talmora/base/channel.hpp"
#include "talmora/desktop/dictation/controller_command.hpp"

namespace talmora::desktop {

class Controller {
 public:
  explicit Controller(base::Sender<ControllerCommand> sender) : sender_(std::move(sender)) {}

  // A copy of the sending end (for the controller thread and the hot-key forwarder).
  base::Sender<ControllerCommand> clone_sender() const;

  // Lets go of the sending end: once no other sender is left the controller thread
  // ends, and later sends are dropped.
  void close();

 private:
  friend void send_controller_command(Controller& controller, ControllerCommand command);
  mutable std::mutex mutex_;
  base::Sender<ControllerCommand> sender_;
};

// Sends the command. When the controller thread has ended (its receiver is gone) the
// command is dropped without a word: the caller never learns of it.
void send_controller_command(Controller& controller, ControllerCommand command);

}  // namespace talmora::desktop
