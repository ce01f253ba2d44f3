// Capture with the PulseAudio client API (PipeWire's pulse server speaks it too).
// Every query and every stream has a connection of its own on a threaded main loop;
// a stream's callbacks run on its main loop's thread, which its destructor stops.
// Streams are connected with DONT_MOVE: when their source disappears the server ends
// them (reported as a lost device) instead of moving them to another microphone.

#include <pulse/pulseaudio.h>

#include <functional>
#include <memory>
#include <mutex>

#include "talmora/platform/linux/linux_backend.hpp"
#include "talmora/platform/linux/pulse_failure_text.hpp"

namespace talmora::platform::linux_backend {

namespace {

constexpr const char* kAppName = "Norquill";

// Gives PA_ERR_UNKNOWN when there is no context to ask. pa_context_errno holds just the last
// failure of that context, so read it before another call on the context replaces it.
int pa_code(pa_context* context) {
  return context ? pa_context_errno(context) : PA_ERR_UNKNOWN;
}

// The context's last failure in Spanish after `before`, pa_strerror's words as detail.
base::Error pa_failure(pa_context* context, std::string_view before = {}) {
  const int code = pa_code(context);
  return base::library_error(std::string(before) + pulse_failure_text(code), pa_strerror(code));
}

// A connected context on its own threaded main loop. lock() guards every call into it.
class PaConnection {
 public:
  PaConnection() = default;
  PaConnection(const PaConnection&) = delete;
  PaConnection& operator=(const PaConnection&) = delete;

  // Copes with a connect() that stopped halfway: each part is released only if it was created. The
  // thread stops first so that nothing else uses the context while it is taken down, and the loop
  // is freed last because the context was built on its API. Stopping joins the thread, so the lock
  // must not be held here, nor may this run on the main loop thread.
  ~PaConnection() {
    if (started_) pa_threaded_mainloop_stop(loop_);
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_) pa_threaded_mainloop_free(loop_);
  }

  // Blocks until the context is ready or has failed. Call it once per object, since it overwrites
  // loop_ and context_ without releasing earlier ones. After an error the object can only be
  // destroyed.
  base::Status connect() {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return base::error("No se pudo iniciar el audio.");
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), kAppName);
    if (!context_) return base::error("No se pudo iniciar el audio.");
    // Set before the loop thread starts, so no state change goes unsignalled and these calls need
    // no lock yet.
    pa_context_set_state_callback(context_, on_context_state, loop_);
    // The null server name selects the default server, and NOAUTOSPAWN makes the call fail instead
    // of starting a daemon when none is running.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      return pa_failure(context_, "No hay servidor de sonido: ");
    }
    if (pa_threaded_mainloop_start(loop_) < 0) return base::error("No se pudo iniciar el audio.");
    // Set only after a successful start, because the destructor must not stop a thread that never
    // ran.
    started_ = true;
    Lock lock(*this);
    while (true) {
      // The state is read before waiting: the context may have become ready between the start of
      // the thread and the taking of the lock, and that signal would not come again.
      const pa_context_state_t state = pa_context_get_state(context_);
      if (state == PA_CONTEXT_READY) return {};
      if (!PA_CONTEXT_IS_GOOD(state)) {
        return pa_failure(context_, "No hay servidor de sonido: ");
      }
      wait();
    }
  }

  // Scoped hold on the main loop. Callbacks run with this lock held by the loop thread, so data
  // shared with them needs no mutex of its own. Don't create one inside a callback.
  class Lock {
   public:
    explicit Lock(PaConnection& c) : loop_(c.loop_) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  // With the lock held: waits for the next signal from a callback.
  void wait() { pa_threaded_mainloop_wait(loop_); }
  void signal() { pa_threaded_mainloop_signal(loop_, 0); }
  // With the lock held: runs the operation to its end.
  bool finish(pa_operation* op) {
    // PulseAudio returns a null operation when it could not even issue the request; that counts as
    // failure here.
    if (!op) return false;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
      // A dead connection will bring no reply. on_context_state signals on that change, and this
      // test then ends the loop instead of waiting again.
      if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) break;
      wait();
    }
    // A cancelled operation, or one left running by the break, gives false. The state must be read
    // before the reference is dropped.
    const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    pa_operation_unref(op);
    return done;
  }

  pa_context* context() const { return context_; }
  pa_threaded_mainloop* loop() const { return loop_; }

 private:
  // Gets the loop itself as its data, so it can wake a waiter in connect() or finish() without
  // needing the PaConnection.
  static void on_context_state(pa_context*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
  }

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool started_ = false;
};

// Copy of the parts of pa_source_info used here; the library's structure and its strings are valid
// only during the callback.
struct SourceFacts {
  std::string name;
  std::string description;
  pa_sample_spec spec{};
  bool monitor = false;
};

// Runs one introspection query and collects what its callback reports.
struct SourceQuery {
  PaConnection* connection;
  std::vector<SourceFacts> sources;

  // Called once per source with eol at 0, then once more with eol nonzero at the end of the list
  // or on an error, when info must not be read. The signal makes finish() look at the operation
  // again. `data` is a query on the caller's stack, which has to outlive the operation.
  static void on_source(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* self = static_cast<SourceQuery*>(data);
    if (eol == 0 && info) {
      self->sources.push_back({info->name ? info->name : "",
                               info->description ? info->description : "", info->sample_spec,
                               info->monitor_of_sink != PA_INVALID_INDEX});
    }
    self->connection->signal();
  }
};

struct ServerQuery {
  PaConnection* connection;
  std::string default_source;
  static void on_server(pa_context*, const pa_server_info* info, void* data) {
    auto* self = static_cast<ServerQuery*>(data);
    // A server without a default source leaves the string empty, which the caller treats as no
    // microphone.
    if (info && info->default_source_name) self->default_source = info->default_source_name;
    self->connection->signal();
  }
};

// Takes the lock itself, so call it without holding one. Both a failed query and one that reports
// no source become the same error; otherwise the first entry is returned, as a lookup by name
// matches one source.
base::Result<SourceFacts> source_by_name(PaConnection& c, const std::string& name) {
  SourceQuery query{&c, {}};
  PaConnection::Lock lock(c);
  if (!c.finish(pa_context_get_source_info_by_name(c.context(), name.c_str(),
                                                   SourceQuery::on_source, &query)) ||
      query.sources.empty()) {
    return base::error("no microphone found");
  }
  return query.sources.front();
}

// Picks the capture format nearest to the source's own. For example, a 24-bit source falls to the
// default and is captured as 32-bit float.
SampleFormat format_of(pa_sample_format_t f) {
  switch (f) {
    case PA_SAMPLE_S16LE:
      return SampleFormat::kI16;
    case PA_SAMPLE_S32LE:
      return SampleFormat::kI32;
    default:
      // Other formats are converted by the server.
      return SampleFormat::kF32;
  }
}

// Bytes for one sample of one channel: 2 for the 16-bit formats, 4 for kI32 and kF32.
size_t sample_bytes(SampleFormat f) {
  return f == SampleFormat::kI16 || f == SampleFormat::kU16 ? 2 : 4;
}

class PulseInputStream final : public InputStream {
 public:
  PulseInputStream(SampleFormat format, SampleCallback on_samples, StreamErrorCallback on_error)
      : format_(format), on_samples_(std::move(on_samples)), on_error_(std::move(on_error)) {}

  ~PulseInputStream() override {
    if (stream_) {
      {
        // The members are destroyed in reverse order, so the sample and error callbacks go before
        // connection_ stops its thread. Detaching both library callbacks under the lock is what
        // keeps that thread from calling into a half-destroyed object. The inner scope drops the
        // lock before the thread is joined.
        PaConnection::Lock lock(connection_);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
      }
      stream_ = nullptr;
    }
    // ~PaConnection stops the main loop thread: no callback runs after this.
  }

  base::Status open(const AudioDevice& device, const InputConfig& config) {
    // PulseAudio has no unsigned 16-bit format, so this is refused before a connection is made.
    if (config.format == SampleFormat::kU16) {
      return base::error(std::string("unsupported sample format ") +
                         sample_format_name(config.format));
    }
    if (auto connected = connection_.connect(); !connected.ok()) return connected;
    pa_sample_spec spec{};
    spec.format = config.format == SampleFormat::kI16   ? PA_SAMPLE_S16LE
                  : config.format == SampleFormat::kI32 ? PA_SAMPLE_S32LE
                                                        : PA_SAMPLE_FLOAT32LE;
    spec.rate = config.sample_rate_hz;
    spec.channels = static_cast<uint8_t>(config.channels);
    if (!pa_sample_spec_valid(&spec)) return base::error("Formato de audio no válido.");
    PaConnection::Lock lock(connection_);
    // Errors below return with the lock held while pa_failure reads the context; the lock is
    // released afterwards. A stream already created is left in stream_ for the destructor.
    stream_ = pa_stream_new(connection_.context(), "Dictado", &spec, nullptr);
    if (!stream_) return pa_failure(connection_.context());
    pa_stream_set_state_callback(stream_, on_state, this);
    pa_stream_set_read_callback(stream_, on_read, this);
    pa_buffer_attr attr;
    // The value -1 leaves a field to the server. For recording only maxlength and fragsize count;
    // the others concern playback.
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    // About 20 ms a buffer, like the default buffers of other audio hosts.
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(20000, &spec));
    // START_CORKED keeps samples from flowing until play() is called, and ADJUST_LATENCY asks the
    // server to set the source's latency to suit fragsize.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY |
                                                      PA_STREAM_DONT_MOVE | PA_STREAM_START_CORKED);
    if (pa_stream_connect_record(stream_, device.id.c_str(), &attr, flags) < 0) {
      return pa_failure(connection_.context());
    }
    // on_state signals on every state change, a failure caused by a lost connection included, so
    // this wait ends without checking the context.
    while (true) {
      const pa_stream_state_t state = pa_stream_get_state(stream_);
      if (state == PA_STREAM_READY) return {};
      if (!PA_STREAM_IS_GOOD(state)) {
        return pa_failure(connection_.context(), "no microphone found: ");
      }
      connection_.wait();
    }
  }

  base::Status play() override { return cork(false); }
  base::Status pause() override { return cork(true); }

 private:
  // Blocks until the server has answered. It takes the lock and waits for the loop thread, so it
  // must not be called from the sample or error callback.
  base::Status cork(bool paused) {
    PaConnection::Lock lock(connection_);
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) {
      return base::error("device not available");
    }
    if (!connection_.finish(pa_stream_cork(stream_, paused ? 1 : 0, on_success, this))) {
      return pa_failure(connection_.context());
    }
    return {};
  }

  static void on_success(pa_stream*, int, void* data) {
    static_cast<PulseInputStream*>(data)->connection_.signal();
  }

  // Runs on the main loop thread with the lock held, so a thread woken by the signal goes on only
  // after this returns, handler included. The error handler must not destroy the stream, because
  // the destructor joins this very thread.
  static void on_state(pa_stream* stream, void* data) {
    auto* self = static_cast<PulseInputStream*>(data);
    self->connection_.signal();
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED) return;
    if (self->reported_) return;
    self->reported_ = true;
    StreamError error;
    // Losing the connection fails the stream too, so the context's state tells a lost server from
    // a lost source.
    const pa_context_state_t context = pa_context_get_state(self->connection_.context());
    if (!PA_CONTEXT_IS_GOOD(context)) {
      error.kind = StreamError::Kind::kHostUnavailable;
      error.text = "host unavailable: " + pulse_failure_text(pa_code(self->connection_.context()));
    } else {
      error.kind = StreamError::Kind::kDeviceNotAvailable;
      error.text = "device not available";
    }
    try {
      if (self->on_error_) self->on_error_(error);
    } catch (...) {
      // Nothing may be thrown into the sound library.
    }
  }

  static void on_read(pa_stream* stream, size_t, void* data) {
    auto* self = static_cast<PulseInputStream*>(data);
    const void* bytes = nullptr;
    size_t size = 0;
    while (pa_stream_readable_size(stream) > 0) {
      // A size of 0 means the buffer is empty, and then pa_stream_drop must not be called. A hole
      // has null bytes but a nonzero size, and does need the drop.
      if (pa_stream_peek(stream, &bytes, &size) < 0 || size == 0) return;
      // A hole (no data for a while) is dropped without a callback.
      if (bytes) {
        try {
          // The count covers samples of all channels, not frames: 3840 bytes of 16-bit stereo are
          // 1920 samples. The bytes belong to the library and are gone after the drop, so a
          // receiver must copy what it keeps.
          self->on_samples_(SampleBuffer{self->format_, bytes, size / sample_bytes(self->format_)});
        } catch (...) {
          // The buffer is lost; capture goes on.
        }
      }
      pa_stream_drop(stream);
    }
  }

  // Declared first so that it is destroyed last, after the members its thread could use.
  PaConnection connection_;
  pa_stream* stream_ = nullptr;
  SampleFormat format_;
  SampleCallback on_samples_;
  StreamErrorCallback on_error_;
  bool reported_ = false;  // main loop thread only
};

class PulseAudioHost final : public AudioHost {
 public:
  base::Result<AudioDevice> default_input_device() override {
    PaConnection c;
    if (!c.connect().ok()) return base::error("no microphone found");
    ServerQuery server{&c, {}};
    {
      // The lock is limited to this block because source_by_name takes its own.
      PaConnection::Lock lock(c);
      if (!c.finish(pa_context_get_server_info(c.context(), ServerQuery::on_server, &server)) ||
          server.default_source.empty()) {
        return base::error("no microphone found");
      }
    }
    auto source = source_by_name(c, server.default_source);
    if (!source.ok()) return source.error();
    // The source name serves as the device id; open() and default_input_config() hand it back to
    // the server to find the source.
    return AudioDevice{source->name, source->description};
  }

  base::Result<std::vector<AudioDevice>> input_devices() override {
    PaConnection c;
    if (auto connected = c.connect(); !connected.ok()) return connected.error();
    SourceQuery query{&c, {}};
    {
      PaConnection::Lock lock(c);
      if (!c.finish(pa_context_get_source_info_list(c.context(), SourceQuery::on_source, &query))) {
        return pa_failure(c.context());
      }
    }
    std::vector<AudioDevice> out;
    for (const auto& s : query.sources) {
      // Monitors carry what an output is playing, so they are left out of the list of microphones.
      if (!s.monitor) out.push_back({s.name, s.description});
    }
    return out;
  }

  // Asks the server afresh, so a source that has gone since it was listed gives an error. Rate and
  // channels are the source's own.
  base::Result<InputConfig> default_input_config(const AudioDevice& device) override {
    PaConnection c;
    if (auto connected = c.connect(); !connected.ok()) return connected.error();
    auto source = source_by_name(c, device.id);
    if (!source.ok()) return base::error("device not available");
    return InputConfig{source->spec.channels, source->spec.rate, format_of(source->spec.format)};
  }

  base::Result<std::unique_ptr<InputStream>> build_input_stream(
      const AudioDevice& device, const InputConfig& config, SampleCallback on_samples,
      StreamErrorCallback on_error) override {
    auto stream = std::make_unique<PulseInputStream>(config.format, std::move(on_samples),
                                                     std::move(on_error));
    // On failure the unique_ptr destroys the stream, which releases whatever open() had set up.
    if (auto opened = stream->open(device, config); !opened.ok()) return opened.error();
    return std::unique_ptr<InputStream>(std::move(stream));
  }
};

}  // namespace

std::unique_ptr<AudioHost> create_pulse_audio_host() {
  return std::make_unique<PulseAudioHost>();
}

}  // namespace talmora::platform::linux_backend
