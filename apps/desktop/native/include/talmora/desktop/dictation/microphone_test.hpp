#pragma once
// The settings page's microphone test: a one-shot thread that captures from the
// default input device or from the input device whose display name is exactly the
// one given (no fall-back), until the test is dropped.
//
// Errors: "no microphone found" (no such device), the audio library's text for a
// configuration, format, build or play failure, and "microphone did not start: "
// followed by "timed out waiting on channel" (5 s) or "channel is empty and sending
// half is closed". Blocks and stream errors come on their channels from the audio
// library's thread; dropping the test stops the capture and joins the thread.

#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "talmora/base/channel.hpp"
#include "talmora/base/clock.hpp"
#include "talmora/base/result.hpp"
#include "talmora/desktop/dictation/audio_block.hpp"
#include "talmora/platform/audio_capture.hpp"

namespace talmora::desktop {

class MicrophoneTest {
 public:
  MicrophoneTest(base::Sender<std::monostate> stop, std::string device_name, std::jthread thread,
                 base::Receiver<AudioBlock> blocks, base::Receiver<std::string> errors)
      : stop_(std::move(stop)),
        device_name_(std::move(device_name)),
        thread_(std::move(thread)),
        blocks_(std::move(blocks)),
        errors_(std::move(errors)) {}
  MicrophoneTest(MicrophoneTest&&) noexcept = default;
  MicrophoneTest& operator=(MicrophoneTest&&) = delete;
  ~MicrophoneTest() {
    stop_.send(std::monostate{});
    stop_.reset();
    if (thread_.joinable()) thread_.join();
  }

  const std::string& device_name() const { return device_name_; }
  base::Receiver<AudioBlock>& blocks() { return blocks_; }
  base::Receiver<std::string>& errors() { return errors_; }

 private:
  base::Sender<std::monostate> stop_;
  std::string device_name_;
  std::jthread thread_;
  base::Receiver<AudioBlock> blocks_;
  base::Receiver<std::string> errors_;
};

inline constexpr std::chrono::seconds kMicrophoneTestStartLimit{5};

// `host` must outlive the test.
base::Result<MicrophoneTest> spawn_microphone_test(platform::AudioHost& host, base::Clock& clock,
                                                   std::optional<std::string> device_name);

}  // namespace talmora::desktop
