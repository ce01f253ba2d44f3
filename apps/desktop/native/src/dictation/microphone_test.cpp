/*
 * Opens a microphone on its own thread for a test and returns once it plays, has failed or has
 * taken too long. The thread reports the device name or an error through the startup channel, then
 * holds the stream until it is told to stop, while audio blocks and stream errors flow to the
 * returned MicrophoneTest. The thread uses host by reference and can outlast the call, so host
 * must live at least as long.
 */
#include "talmora/desktop/dictation/microphone_test.hpp"

#include "talmora/base/abandoned_threads.hpp"

namespace talmora::desktop {

namespace {

constexpr const char* kNoMicrophone = "no microphone found";

// Without a name the default device is taken. A given name must match exactly: when it is not
// found, the result is an error and not the default device.
base::Result<platform::AudioDevice> choose_device(platform::AudioHost& host,
                                                  const std::optional<std::string>& name) {
  if (!name) {
    auto device = host.default_input_device();
    if (!device.ok()) return base::error(kNoMicrophone);
    return device;
  }
  auto devices = host.input_devices();
  if (!devices.ok()) return base::error(kNoMicrophone);
  for (const auto& d : *devices) {
    if (d.name == *name) return d;
  }
  return base::error(kNoMicrophone);
}

struct TestChannels {
  base::Sender<base::Result<std::string>> startup;
  base::Sender<AudioBlock> blocks;
  base::Sender<std::string> errors;
  base::Receiver<std::monostate> stop;
};

void run_test_capture_thread(platform::AudioHost& host, std::optional<std::string> name,
                             TestChannels ch) {
  try {
    auto device = choose_device(host, name);
    if (!device.ok()) {
      ch.startup.send(device.error());
      return;
    }
    auto config = host.default_input_config(*device);
    if (!config.ok()) {
      ch.startup.send(config.error());
      return;
    }
    const uint16_t channels = config->channels;
    const uint32_t rate = config->sample_rate_hz;
    auto stream = host.build_input_stream(
        *device, *config,
        [blocks = ch.blocks, channels, rate](const platform::SampleBuffer& buffer) {
          blocks.send(make_audio_block(buffer, channels, rate));
        },
        [errors = ch.errors](const platform::StreamError& error) { errors.send(error.text); });
    // The callbacks hold copies of these senders. Dropping the thread's own lets both channels
    // close as soon as the stream is gone, which tells the receivers that capture has ended.
    ch.blocks.reset();
    ch.errors.reset();
    if (!stream.ok()) {
      ch.startup.send(stream.error());
      return;
    }
    if (auto played = (*stream)->play(); !played.ok()) {
      ch.startup.send(played.error());
      return;
    }
    // The send fails if the caller has already closed the channel after its time limit; the thread
    // then returns and drops the stream.
    if (!ch.startup.send(device->name)) return;
    ch.startup.reset();
    // Waits until the stop sender is dropped or sends something. Returning destroys the stream on
    // the same thread that built it.
    ch.stop.recv();
  } catch (...) {
    // The test ends; its channels close.
  }
}

}  // namespace

base::Result<MicrophoneTest> spawn_microphone_test(platform::AudioHost& host, base::Clock& clock,
                                                   std::optional<std::string> device_name) {
  auto [startup_tx, startup_rx] = base::make_channel<base::Result<std::string>>();
  auto [blocks_tx, blocks_rx] = base::make_channel<AudioBlock>();
  auto [errors_tx, errors_rx] = base::make_channel<std::string>();
  auto [stop_tx, stop_rx] = base::make_channel<std::monostate>();
  std::jthread thread(run_test_capture_thread, std::ref(host), std::move(device_name),
                      TestChannels{std::move(startup_tx), std::move(blocks_tx),
                                   std::move(errors_tx), std::move(stop_rx)});
  auto answer = startup_rx.recv_for(clock, kMicrophoneTestStartLimit);
  if (!answer.ok()) {
    // An answer can still arrive between the time limit and this close. close hands it over, so a
    // microphone that started just in time is used after all.
    auto late = startup_rx.close();
    if (!late.empty()) answer = std::move(late.front());
  }
  base::Error failure;
  if (!answer.ok()) {
    failure = base::error(std::string("microphone did not start: ") + answer.error().message);
  } else if (!answer->ok()) {
    failure = answer->error();
  } else {
    return MicrophoneTest(std::move(stop_tx), std::move(answer->value()), std::move(thread),
                          std::move(blocks_rx), std::move(errors_rx));
  }
  // Dropping the stop sender ends a thread that is still running; a thread that has
  // not answered is not waited for.
  stop_tx.reset();
  // A thread that reported an error is on its way out, so the jthread destructor can join it.
  // Joining one that never answered could block this call for as long as the audio system does.
  if (!answer.ok()) base::keep_until_exit(std::move(thread));
  return failure;
}

}  // namespace talmora::desktop
