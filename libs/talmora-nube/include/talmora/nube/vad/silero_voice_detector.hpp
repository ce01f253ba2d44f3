#pragma once
// The voice-activity detector on the Silero v5 model run by sherpa-onnx.
//
// sherpa-onnx gives no per-frame score, only whether it is inside speech after each
// 512-sample window, and that answer trails the audio by two windows. A pass feeds
// windows of 512 samples with a threshold of 0.5 and no minimum durations, reads that
// state after every window and gives window j the state read after window j + 2 to
// both of its 256-sample frames; two windows of silence after the last one bring in
// the final states. An odd last frame is fed padded with silence.
//
// Loading the model costs far more than a short pass, so finished passes leave their
// library detector behind, and the next pass resets it to its starting state instead
// of loading the model again: every pass still starts as a fresh detector.

#include <filesystem>
#include <memory>

#include "talmora/nube/sherpa/model_file.hpp"
#include "talmora/nube/vad/voice_detector.hpp"

namespace talmora::nube {

namespace detail {
struct IdleDetectors;
}

class SileroVoiceDetector final : public VoiceDetector {
 public:
  // The shipped model (silero_vad_v5.onnx) with its size and SHA-256; the path is
  // empty when the file is not found.
  static ModelFile bundled_model();

  // Verifies the library and the model, and makes one detector to prove the model
  // loads. Any failure is an error with the user's text.
  static base::Result<std::shared_ptr<const SileroVoiceDetector>> load(ModelFile model);

  base::Result<std::unique_ptr<VoicePass>> start_pass() const override;

 private:
  struct Token {
    explicit Token() = default;
  };

 public:
  SileroVoiceDetector(Token, ModelFile model);

 private:
  // Verifies the model again when its file changed since it was verified.
  base::Status model_unchanged() const;

  ModelFile model_;
  std::filesystem::file_time_type verified_time_;
  std::shared_ptr<detail::IdleDetectors> idle_;  // library detectors of finished passes
};

// The detector on the shipped model, loaded on first use and then shared. While the
// model cannot be loaded every call tries again and returns the error.
base::Result<std::shared_ptr<const VoiceDetector>> default_voice_detector();

}  // namespace talmora::nube
