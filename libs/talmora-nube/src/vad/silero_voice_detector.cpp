/*
 * Detects voice with a Silero model run by sherpa-onnx. Loading verifies the model file and
 * creates a first detector; each pass then borrows an idle detector or makes a new one, and gives
 * it back when destroyed. A pass gathers samples into fixed windows, feeds them and turns the
 * detector's state into frame flags that lag behind the audio. Finishing pushes silence through to
 * obtain the last flags. A process-wide detector for the bundled model is loaded on first use.
 */
#include "talmora/nube/vad/silero_voice_detector.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <system_error>

#include "talmora/base/secret.hpp"
#include "talmora/nube/sherpa/bundled_file.hpp"
#include "talmora/nube/sherpa/sherpa_c_api.hpp"
#include "talmora/nube/sherpa/sherpa_library.hpp"

namespace talmora::nube {

namespace fs = std::filesystem;

namespace {

constexpr char kModelName[] = "silero_vad_v5.onnx";
constexpr std::uintmax_t kModelSize = 2327524;
constexpr char kModelSha256[] = "2623a2953f6ff3d2c1e61740c6cdb7168133479b267dfef114a4a3cc5bdd788f";
constexpr char kModelDescription[] = "detección de voz";

constexpr std::size_t kWindow = 512;
// With 256-sample frames this is 2: both frames of a window get the same flag.
constexpr std::size_t kFramesPerWindow = kWindow / kVadFrameSamples;
// The detector's state after window k describes window k - kLag.
constexpr std::size_t kLag = 2;

struct DetectorRelease {
  void operator()(const SherpaOnnxVoiceActivityDetector* p) const {
    (void)sherpa_call([p] { SherpaOnnxDestroyVoiceActivityDetector(p); });
  }
};
using DetectorHandle = std::unique_ptr<const SherpaOnnxVoiceActivityDetector, DetectorRelease>;

base::Result<DetectorHandle> make_detector(const ModelFile& model) {
  // The config holds a bare pointer into this string, so it must live until the create call
  // returns.
  std::string path = model.path.string();
  SherpaOnnxVadModelConfig config{};
  config.silero_vad.model = path.c_str();
  config.silero_vad.threshold = 0.5f;
  // Zero would mean the library's defaults: ask for (almost) no minimum instead.
  config.silero_vad.min_silence_duration = 0.001f;
  config.silero_vad.min_speech_duration = 0.001f;
  config.silero_vad.window_size = static_cast<std::int32_t>(kWindow);
  // Long speech must not be cut by the library, which changes its state to do so.
  config.silero_vad.max_speech_duration = 1.0e6f;
  config.sample_rate = static_cast<std::int32_t>(kCloudSampleRate);
  config.num_threads = 1;
  config.provider = "cpu";
  base::Result<const SherpaOnnxVoiceActivityDetector*> made =
      sherpa_call([&] { return SherpaOnnxCreateVoiceActivityDetector(&config, 30.0f); });
  if (!made) return made.error();
  if (*made == nullptr) {
    return base::error("No se pudo cargar el modelo de " + model.description + " «" +
                       model.path.filename().string() + "».");
  }
  return DetectorHandle(*made);
}

}  // namespace

// Detectors not in use by a pass. Passes share ownership of this pool, so a pass can outlive the
// SileroVoiceDetector that started it.
struct detail::IdleDetectors {
  std::mutex lock;
  std::vector<DetectorHandle> detectors;

  // A detector in its starting state: a reset idle one, or a new one.
  base::Result<DetectorHandle> take(const ModelFile& model) {
    DetectorHandle detector;
    {
      // The lock covers just the list; resetting or loading a model happens outside it, so other
      // passes need not wait.
      std::lock_guard guard(lock);
      if (!detectors.empty()) {
        detector = std::move(detectors.back());
        detectors.pop_back();
      }
    }
    if (!detector) return make_detector(model);
    const SherpaOnnxVoiceActivityDetector* d = detector.get();
    base::Status reset = sherpa_call([d] { SherpaOnnxVoiceActivityDetectorReset(d); });
    // The detector that failed to reset is released here and does not return to the pool.
    if (!reset) return reset.error();
    return detector;
  }

  void give_back(DetectorHandle detector) {
    std::lock_guard guard(lock);
    // As many as passes ran at once; more are never needed.
    detectors.push_back(std::move(detector));
  }
};

namespace {

// One run over one stream: any number of feed calls, then finish once. It has no lock, so calls on
// the same pass must not overlap.
class SileroPass final : public VoicePass {
 public:
  SileroPass(DetectorHandle detector, std::shared_ptr<detail::IdleDetectors> idle)
      : detector_(std::move(detector)), idle_(std::move(idle)) {}
  ~SileroPass() override {
    base::wipe_memory(pending_.data(), sizeof pending_);
    // A pass that failed inside the library leaves its detector in an unknown state.
    if (healthy_) idle_->give_back(std::move(detector_));
  }

  base::Status feed(std::span<const float> samples) override {
    if (finished_) return base::error("La detección de voz ya terminó.");
    total_samples_ += samples.size();
    while (!samples.empty()) {
      // Blocks of any size are joined into windows. With blocks of 160 samples, three leave 480
      // pending; the fourth adds 32 to complete a window and leaves 128 for the next.
      std::size_t take = std::min(kWindow - pending_count_, samples.size());
      std::copy_n(samples.begin(), take, pending_.begin() + pending_count_);
      pending_count_ += take;
      samples = samples.subspan(take);
      if (pending_count_ == kWindow) {
        if (base::Status fed = feed_window(); !fed) return fed;
      }
    }
    return {};
  }

  // Grows during feed and trails the input: after 4,096 samples, 8 windows are fed and 6 decided,
  // which makes 12 flags. finish moves the vector out, so read this before it.
  const FrameFlags& decided() const override { return decided_; }

  // Gives one flag per complete frame. For 1,000 samples that is 3: one full window, then 488
  // pending samples fed as one frame plus silence, then two silent windows; the 4 flags decided
  // are cut to 3. With 600 samples the 88 pending ones complete no frame and are dropped.
  base::Result<FrameFlags> finish() override {
    if (finished_) return base::error("La detección de voz ya terminó.");
    finished_ = true;
    std::size_t frames = total_samples_ / kVadFrameSamples;
    // A last window holding one complete frame: its other half is silence, and the
    // samples after that frame are not fed.
    if (pending_count_ >= kVadFrameSamples) {
      std::fill(pending_.begin() + kVadFrameSamples, pending_.end(), 0.0f);
      if (base::Status fed = feed_window(); !fed) return fed.error();
    }
    pending_.fill(0.0f);
    pending_count_ = 0;
    // Real windows still await their flags, so kLag windows of silence bring out the remaining
    // states.
    for (std::size_t i = 0; i < kLag; ++i) {
      if (base::Status fed = feed_window(); !fed) return fed.error();
    }
    decided_.resize(std::min(decided_.size(), frames));
    return std::move(decided_);
  }

 private:
  base::Status feed_window() {
    const SherpaOnnxVoiceActivityDetector* d = detector_.get();
    base::Result<std::int32_t> state = sherpa_call([&] {
      SherpaOnnxVoiceActivityDetectorAcceptWaveform(d, pending_.data(),
                                                    static_cast<std::int32_t>(kWindow));
      std::int32_t detected = SherpaOnnxVoiceActivityDetectorDetected(d);
      // Finished segments hold copies of the audio: let them go at once.
      if (!SherpaOnnxVoiceActivityDetectorEmpty(d)) SherpaOnnxVoiceActivityDetectorClear(d);
      return detected;
    });
    // Emptied before the error check, so the buffer is ready for new samples on either outcome.
    pending_count_ = 0;
    if (!state) {
      healthy_ = false;
      return state.error();
    }
    // The first kLag states describe no window of this pass and are skipped; the third state gives
    // the flags of the first window.
    if (++windows_fed_ > kLag) decided_.insert(decided_.end(), kFramesPerWindow, *state != 0);
    return {};
  }

  DetectorHandle detector_;
  std::shared_ptr<detail::IdleDetectors> idle_;
  bool healthy_ = true;
  std::array<float, kWindow> pending_{};
  std::size_t pending_count_ = 0;
  std::size_t total_samples_ = 0;
  // Includes the silent windows fed by finish.
  std::size_t windows_fed_ = 0;
  FrameFlags decided_;
  bool finished_ = false;
};

}  // namespace

SileroVoiceDetector::SileroVoiceDetector(Token, ModelFile model)
    : model_(std::move(model)), idle_(std::make_shared<detail::IdleDetectors>()) {}

ModelFile SileroVoiceDetector::bundled_model() {
  ModelFile model;
  model.description = kModelDescription;
  // If the file is not found, the bare name is kept, so that verification can name it in its
  // error.
  model.path = find_bundled_file(kModelName).value_or(fs::path(kModelName));
  model.size = kModelSize;
  model.sha256_hex = kModelSha256;
  return model;
}

base::Result<std::shared_ptr<const SileroVoiceDetector>> SileroVoiceDetector::load(
    ModelFile model) {
  if (base::Status library = check_sherpa_library(); !library) return library.error();
  std::error_code ec;
  // Read before the contents are hashed: a file replaced during verification then shows a
  // different time later and is checked again.
  fs::file_time_type time = fs::last_write_time(model.path, ec);
  if (base::Status verified = verify_model_file(model); !verified) return verified.error();
  base::Result<DetectorHandle> probe = make_detector(model);
  if (!probe) return probe.error();
  auto detector = std::make_shared<SileroVoiceDetector>(Token{}, std::move(model));
  detector->verified_time_ = time;
  // The detector made to prove that the model loads serves the first pass.
  detector->idle_->give_back(std::move(*probe));
  return std::shared_ptr<const SileroVoiceDetector>(std::move(detector));
}

// Same time and size count as unchanged, which spares hashing for every pass. Otherwise the whole
// file is verified again; the stored time stays as it was, so a file with a new time but the same
// contents is hashed at each start.
base::Status SileroVoiceDetector::model_unchanged() const {
  std::error_code ec;
  fs::file_time_type time = fs::last_write_time(model_.path, ec);
  std::uintmax_t size = fs::file_size(model_.path, ec);
  if (!ec && time == verified_time_ && size == model_.size) return {};
  return verify_model_file(model_);
}

base::Result<std::unique_ptr<VoicePass>> SileroVoiceDetector::start_pass() const {
  // A new detector may have to read the model from disk again, so the file is checked first.
  if (base::Status same = model_unchanged(); !same) return same.error();
  base::Result<DetectorHandle> detector = idle_->take(model_);
  if (!detector) return detector.error();
  return std::unique_ptr<VoicePass>(std::make_unique<SileroPass>(std::move(*detector), idle_));
}

base::Result<std::shared_ptr<const VoiceDetector>> default_voice_detector() {
  static std::mutex lock;
  static std::shared_ptr<const VoiceDetector> loaded;
  // Held while loading, so simultaneous first callers load one detector. A failure is not stored,
  // and the next call tries again.
  std::lock_guard guard(lock);
  if (loaded) return loaded;
  base::Result<std::shared_ptr<const SileroVoiceDetector>> made =
      SileroVoiceDetector::load(SileroVoiceDetector::bundled_model());
  if (!made) return made.error();
  loaded = *made;
  return loaded;
}

}  // namespace talmora::nube
