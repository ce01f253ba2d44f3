/*
 * Opens the default microphone and connects its callbacks to the worker. The data callback sends
 * each buffer as an audio block through the sender in the slot; the error callback marks the
 * device as lost and takes the sender away, which ends the dictation's channel.
 */
#include "capture_stream.hpp"

namespace talmora::desktop {

namespace {

constexpr const char* kNoMicrophone = "no microphone found";

// Holds the slot's lock while sending, so take waits for a block in progress. With no sender in
// the slot the buffer is dropped before any conversion.
void capture_data_callback(BlockSlot& slot, uint16_t channels, uint32_t sample_rate,
                           const platform::SampleBuffer& buffer) {
  std::lock_guard lock(slot.mutex);
  if (!slot.sender) return;
  // A receiver that has gone refuses the block, which is then dropped.
  slot.sender->send(make_audio_block(buffer, channels, sample_rate));
}

void capture_error_callback(DeviceLostFlag& flag, BlockSlot& slot,
                            const platform::StreamError& error) {
  using Kind = platform::StreamError::Kind;
  // Other stream errors are ignored and leave the dictation running.
  if (error.kind != Kind::kDeviceNotAvailable && error.kind != Kind::kHostUnavailable) return;
  {
    // Set before the sender is taken, so a reader that sees its channel end because of this
    // already finds the flag set.
    std::lock_guard lock(flag.mutex);
    flag.lost = true;
  }
  slot.take();
}

}  // namespace

base::Result<CaptureStream> open_input_stream(platform::AudioHost& host) {
  auto device = host.default_input_device();
  if (!device.ok()) return base::error(kNoMicrophone);
  auto config = host.default_input_config(*device);
  if (!config.ok()) return config.error();
  CaptureStream out;
  out.device_name = device->name;
  out.slot = std::make_shared<BlockSlot>();
  out.lost = std::make_shared<DeviceLostFlag>();
  const uint16_t channels = config->channels;
  const uint32_t rate = config->sample_rate_hz;
  // The callbacks share ownership of slot and flag, so both live as long as either the stream or
  // the worker needs them.
  auto built = host.build_input_stream(
      *device, *config,
      [slot = out.slot, channels, rate](const platform::SampleBuffer& buffer) {
        capture_data_callback(*slot, channels, rate, buffer);
      },
      [flag = out.lost, slot = out.slot](const platform::StreamError& error) {
        capture_error_callback(*flag, *slot, error);
      });
  if (!built.ok()) return built.error();
  out.stream = std::move(built.value());
  [[maybe_unused]] auto paused = out.stream->pause();
  return out;
}

}  // namespace talmora::desktop
