#pragma once
// Microphone input: the host's input devices and capture streams that hand every
// buffer, as the device delivers it, to a callback. Conversion to mono, resampling
// and levels are the caller's.
//
// Threads: the host's members may be called from any thread. A stream's callbacks run
// on the audio library's thread, one at a time, and must not block; they are never
// called once the stream is destroyed (the destructor waits for a running callback).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "talmora/base/result.hpp"

namespace talmora::platform {

enum class SampleFormat { kF32, kI32, kI16, kU16 };
const char* sample_format_name(SampleFormat format);

struct AudioDevice {
  std::string id;    // the library's name for it; stable while it exists
  std::string name;  // display name; may be empty

  bool operator==(const AudioDevice&) const = default;
};

struct InputConfig {
  uint16_t channels = 1;
  uint32_t sample_rate_hz = 16000;
  SampleFormat format = SampleFormat::kF32;

  bool operator==(const InputConfig&) const = default;
};

// One buffer of interleaved samples in the stream's format; valid during the call.
struct SampleBuffer {
  SampleFormat format = SampleFormat::kF32;
  const void* data = nullptr;
  size_t samples = 0;  // all channels together
};

struct StreamError {
  enum class Kind { kDeviceNotAvailable, kHostUnavailable, kOther };
  Kind kind = Kind::kOther;
  std::string text;
};

using SampleCallback = std::function<void(const SampleBuffer& buffer)>;
using StreamErrorCallback = std::function<void(const StreamError& error)>;

// Built paused; destroying it ends the capture.
class InputStream {
 public:
  virtual ~InputStream() = default;
  virtual base::Status play() = 0;
  virtual base::Status pause() = 0;
};

class AudioHost {
 public:
  virtual ~AudioHost() = default;
  virtual base::Result<AudioDevice> default_input_device() = 0;
  // Input devices only (a sink's monitor is not an input device).
  virtual base::Result<std::vector<AudioDevice>> input_devices() = 0;
  virtual base::Result<InputConfig> default_input_config(const AudioDevice& device) = 0;
  virtual base::Result<std::unique_ptr<InputStream>> build_input_stream(
      const AudioDevice& device, const InputConfig& config, SampleCallback on_samples,
      StreamErrorCallback on_error) = 0;
};

}  // namespace talmora::platform
