#pragma once
// The dictation's microphone: one long-lived worker thread that opens the default
// input device at its start, keeps the stream paused between dictations, and for each
// dictation plays it into a fresh channel of AudioBlocks until it is told to stop.
//
// open_microphone and stop_capture may be called from any thread, each with its own
// copy of the request sender; the worker answers one request at a time. The blocks
// come from the audio library's thread; a lost device closes the dictation's block
// channel and the next Start opens the (new) default device.
//
// Errors (Start): "no microphone found" when no stream can be opened (the opening's own
// text is kept in last_open_error() for the diagnostic log), the play error's text,
// "microphone thread stopped", and "microphone did not start: " followed by "timed out
// waiting on channel" (5 s) or "channel is empty and sending half is closed".

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include "talmora/base/channel.hpp"
#include "talmora/base/clock.hpp"
#include "talmora/base/result.hpp"
#include "talmora/desktop/dictation/audio_block.hpp"
#include "talmora/platform/audio_capture.hpp"

namespace talmora::desktop {

// What Start grants: the device's display name (may be empty) and the dictation's blocks.
struct CaptureGrant {
  std::string device_name;
  base::Receiver<AudioBlock> blocks;
};

struct CaptureRequest {
  struct Start {
    base::Sender<base::Result<CaptureGrant>> reply;
  };
  struct Stop {
    base::Sender<std::monostate> reply;
  };
  std::variant<Start, Stop> what;
};

using CaptureRequests = base::Sender<CaptureRequest>;

// The text of the worker's latest failed opening of the device ("" after a good one).
class OpenErrorNote {
 public:
  void set(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
  }
  std::string get() const {
    std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

// Held by the dictation controller. Destroying it lets go of its request sender and
// joins the worker, which ends once no MicrophoneSession holds a sender either.
class CaptureWorker {
 public:
  CaptureWorker(CaptureRequests requests, std::shared_ptr<OpenErrorNote> open_error,
                std::jthread thread)
      : requests_(std::move(requests)),
        open_error_(std::move(open_error)),
        thread_(std::move(thread)) {}
  CaptureWorker(CaptureWorker&&) noexcept = default;
  CaptureWorker& operator=(CaptureWorker&&) = delete;
  ~CaptureWorker() {
    requests_.reset();
    if (thread_.joinable()) thread_.join();
  }

  const CaptureRequests& requests() const { return requests_; }
  std::string last_open_error() const { return open_error_ ? open_error_->get() : ""; }

 private:
  CaptureRequests requests_;
  std::shared_ptr<OpenErrorNote> open_error_;
  std::jthread thread_;
};

// What a dictation gets: the request sender (through which the controller stops the
// capture), the device name and the block receiver.
struct MicrophoneSession {
  CaptureRequests requests;
  std::string device_name;
  base::Receiver<AudioBlock> blocks;
};

inline constexpr std::chrono::seconds kMicrophoneStartLimit{5};
inline constexpr std::chrono::seconds kCaptureStopLimit{2};

// `host` and `clock` must outlive the worker.
CaptureWorker spawn_capture_worker(platform::AudioHost& host);

base::Result<MicrophoneSession> open_microphone(const CaptureRequests& requests,
                                                base::Clock& clock);

// Pauses the stream and ends the dictation's block channel; waits at most 2 s for the
// worker's acknowledgement, then goes on regardless.
void stop_capture(const CaptureRequests& requests, base::Clock& clock);

}  // namespace talmora::desktop
