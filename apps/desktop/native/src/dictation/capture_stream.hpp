#pragma once
// The worker's open input stream with what its callbacks share: the block slot (the
// current dictation's sender, taken under its lock by the data callback for each
// buffer) and the device-lost flag. Every opening makes a new slot and a new flag.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "talmora/base/channel.hpp"
#include "talmora/base/result.hpp"
#include "talmora/desktop/dictation/audio_block.hpp"
#include "talmora/platform/audio_capture.hpp"

namespace talmora::desktop {

struct BlockSlot {
  std::mutex mutex;
  std::optional<base::Sender<AudioBlock>> sender;

  void put(base::Sender<AudioBlock> s) {
    std::optional<base::Sender<AudioBlock>> old;
    std::lock_guard lock(mutex);
    old.swap(sender);
    sender = std::move(s);
  }
  // The dictation's channel ends once what was sent is read.
  void take() {
    std::optional<base::Sender<AudioBlock>> old;
    std::lock_guard lock(mutex);
    old.swap(sender);
  }
};

struct DeviceLostFlag {
  std::mutex mutex;
  bool lost = false;
};

struct CaptureStream {
  std::shared_ptr<BlockSlot> slot;
  std::shared_ptr<DeviceLostFlag> lost;
  std::string device_name;
  std::unique_ptr<platform::InputStream> stream;  // last: gone (with its callbacks) first
};

// Opens the default input device, paused.
base::Result<CaptureStream> open_input_stream(platform::AudioHost& host);

}  // namespace talmora::desktop
