/*
 * Simulates audio input in memory: a caller adds devices, builds streams on them and pushes sample
 * buffers, which reach the stream callbacks inside the push call itself. The host and its stream
 * handles share one State and its mutex. A stream starts out stopped, so it takes samples only
 * after play(), and unplugging its device stops it for good. Failures can be set ahead and are
 * used up by the next build or play that reaches them.
 */
#include "talmora/platform/sim/sim_audio_host.hpp"

#include <algorithm>

namespace talmora::platform::sim {

struct SimStreamState {
  std::string device_id;
  InputConfig config;
  SampleCallback on_samples;
  StreamErrorCallback on_error;
  bool playing = false;
  bool lost = false;
};

struct SimAudioHost::State {
  // Held while a callback runs, so a stream's destructor waits for it.
  std::recursive_mutex mutex;
  std::vector<std::pair<AudioDevice, InputConfig>> devices;
  std::optional<std::string> default_id;
  std::optional<std::string> fail_build;
  std::optional<std::string> fail_play;
  std::vector<std::shared_ptr<SimStreamState>> streams;
};

namespace {

class SimInputStream final : public InputStream {
 public:
  SimInputStream(std::shared_ptr<SimAudioHost::State> host, std::shared_ptr<SimStreamState> s)
      : host_(std::move(host)), stream_(std::move(s)) {}
  // Unregisters the stream under the lock, so a later push or unplug no longer finds its
  // callbacks. host_ keeps the State alive even when the SimAudioHost is destroyed first.
  ~SimInputStream() override {
    std::lock_guard lock(host_->mutex);
    auto& all = host_->streams;
    all.erase(std::remove(all.begin(), all.end(), stream_), all.end());
  }
  base::Status play() override {
    std::lock_guard lock(host_->mutex);
    // Checked before the prepared failure, so a lost stream leaves that failure for the next
    // play() on a working one.
    if (stream_->lost) return base::error("device not available");
    if (host_->fail_play) {
      std::string text = *host_->fail_play;
      host_->fail_play.reset();
      return base::error(text);
    }
    stream_->playing = true;
    return {};
  }
  base::Status pause() override {
    std::lock_guard lock(host_->mutex);
    if (stream_->lost) return base::error("device not available");
    stream_->playing = false;
    return {};
  }

 private:
  std::shared_ptr<SimAudioHost::State> host_;
  std::shared_ptr<SimStreamState> stream_;
};

}  // namespace

SimAudioHost::SimAudioHost() : state_(std::make_shared<State>()) {}
SimAudioHost::~SimAudioHost() = default;

void SimAudioHost::add_device(AudioDevice device, InputConfig config) {
  std::lock_guard lock(state_->mutex);
  state_->devices.emplace_back(std::move(device), config);
}

void SimAudioHost::set_default(std::optional<std::string> device_id) {
  std::lock_guard lock(state_->mutex);
  state_->default_id = std::move(device_id);
}

void SimAudioHost::unplug(const std::string& device_id) {
  std::lock_guard lock(state_->mutex);
  auto& d = state_->devices;
  d.erase(
      std::remove_if(d.begin(), d.end(), [&](const auto& e) { return e.first.id == device_id; }),
      d.end());
  if (state_->default_id == device_id) state_->default_id.reset();
  for (auto& s : state_->streams) {
    if (s->device_id != device_id || s->lost) continue;
    // Both flags change before on_error runs, so a callback that calls play() already gets the
    // error. Nothing clears lost: adding the device again does not revive the stream, and a new
    // one must be built.
    s->lost = true;
    s->playing = false;
    if (s->on_error) {
      s->on_error(StreamError{StreamError::Kind::kDeviceNotAvailable, "device not available"});
    }
  }
}

void SimAudioHost::fail_next_build(std::string text) {
  std::lock_guard lock(state_->mutex);
  state_->fail_build = std::move(text);
}

void SimAudioHost::fail_next_play(std::string text) {
  std::lock_guard lock(state_->mutex);
  state_->fail_play = std::move(text);
}

// Calls the matching streams in turn, on the caller's thread and with the lock held, and returns
// how many took the buffer. With two kF32 streams on one device and only one of them playing,
// push_f32 returns 1. Samples are handed on by pointer to the caller's data.
int SimAudioHost::push(const std::string& device_id, SampleFormat format, const void* data,
                       size_t samples) {
  std::lock_guard lock(state_->mutex);
  int taken = 0;
  for (auto& s : state_->streams) {
    if (s->device_id != device_id || !s->playing || s->config.format != format) continue;
    s->on_samples(SampleBuffer{format, data, samples});
    ++taken;
  }
  return taken;
}

int SimAudioHost::push_f32(const std::string& id, const std::vector<float>& v) {
  return push(id, SampleFormat::kF32, v.data(), v.size());
}
int SimAudioHost::push_i16(const std::string& id, const std::vector<int16_t>& v) {
  return push(id, SampleFormat::kI16, v.data(), v.size());
}
int SimAudioHost::push_i32(const std::string& id, const std::vector<int32_t>& v) {
  return push(id, SampleFormat::kI32, v.data(), v.size());
}
int SimAudioHost::push_u16(const std::string& id, const std::vector<uint16_t>& v) {
  return push(id, SampleFormat::kU16, v.data(), v.size());
}

// Paused and lost streams count too, until their handles are destroyed.
int SimAudioHost::open_streams() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(state_->streams.size());
}

int SimAudioHost::playing_streams() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(std::count_if(state_->streams.begin(), state_->streams.end(),
                                        [](const auto& s) { return s->playing; }));
}

base::Result<AudioDevice> SimAudioHost::default_input_device() {
  std::lock_guard lock(state_->mutex);
  for (const auto& [device, config] : state_->devices) {
    // An unset default matches no device, and neither does an id that set_default accepted but no
    // device has; both end in the error below.
    if (state_->default_id == device.id) return device;
  }
  return base::error("no microphone found");
}

base::Result<std::vector<AudioDevice>> SimAudioHost::input_devices() {
  std::lock_guard lock(state_->mutex);
  std::vector<AudioDevice> out;
  for (const auto& [device, config] : state_->devices) out.push_back(device);
  return out;
}

base::Result<InputConfig> SimAudioHost::default_input_config(const AudioDevice& device) {
  std::lock_guard lock(state_->mutex);
  for (const auto& [d, config] : state_->devices) {
    if (d.id == device.id) return config;
  }
  return base::error("device not available");
}

base::Result<std::unique_ptr<InputStream>> SimAudioHost::build_input_stream(
    const AudioDevice& device, const InputConfig& config, SampleCallback on_samples,
    StreamErrorCallback on_error) {
  std::lock_guard lock(state_->mutex);
  // The prepared failure comes before the device check, so it is used up even when the device is
  // absent.
  if (state_->fail_build) {
    std::string text = *state_->fail_build;
    state_->fail_build.reset();
    return base::error(text);
  }
  const bool present = std::any_of(state_->devices.begin(), state_->devices.end(),
                                   [&](const auto& e) { return e.first.id == device.id; });
  if (!present) return base::error("device not available");
  auto stream = std::make_shared<SimStreamState>();
  stream->device_id = device.id;
  stream->config = config;
  stream->on_samples = std::move(on_samples);
  stream->on_error = std::move(on_error);
  // The list and the handle share this state: push finds the stream through the list, while play()
  // and pause() change it through the handle.
  state_->streams.push_back(stream);
  return std::unique_ptr<InputStream>(std::make_unique<SimInputStream>(state_, stream));
}

}  // namespace talmora::platform::sim
