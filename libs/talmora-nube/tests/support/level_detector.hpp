#pragma once
// A stand-in detector for the preparation logic: a frame is voiced when any of its
// samples reaches 0.5 in magnitude, so a test writes its speech frame by frame. It
// counts its passes and the samples they were fed, and can be told to fail.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "talmora/nube/vad/voice_detector.hpp"

namespace talmora::nube::testing {

class LevelDetector final : public VoiceDetector {
 public:
  mutable std::atomic<int> passes{0};
  mutable std::atomic<std::size_t> samples_fed{0};
  int fail_from_pass = -1;  // the pass (0-based) whose start fails; -1: none

  base::Result<std::unique_ptr<VoicePass>> start_pass() const override {
    int n = passes++;
    if (fail_from_pass >= 0 && n >= fail_from_pass) return base::error("detector roto");
    return std::unique_ptr<VoicePass>(std::make_unique<Pass>(*this));
  }

 private:
  class Pass final : public VoicePass {
   public:
    explicit Pass(const LevelDetector& owner) : owner_(owner) {}
    base::Status feed(std::span<const float> samples) override {
      owner_.samples_fed += samples.size();
      for (float x : samples) {
        loud_ = loud_ || std::abs(x) >= 0.5f;
        if (++in_frame_ == kVadFrameSamples) {
          flags_.push_back(loud_);
          loud_ = false;
          in_frame_ = 0;
        }
      }
      return {};
    }
    const FrameFlags& decided() const override { return flags_; }
    base::Result<FrameFlags> finish() override { return flags_; }

   private:
    const LevelDetector& owner_;
    FrameFlags flags_;
    bool loud_ = false;
    std::size_t in_frame_ = 0;
  };
};

// Audio with one frame per character: '#' a voiced frame (0.6), '.' a silent one.
inline std::vector<float> frames(std::string_view pattern) {
  std::vector<float> out;
  out.reserve(pattern.size() * kVadFrameSamples);
  for (char c : pattern) out.insert(out.end(), kVadFrameSamples, c == '#' ? 0.6f : 0.0f);
  return out;
}

inline FrameFlags flags(std::string_view pattern) {
  FrameFlags out;
  for (char c : pattern) out.push_back(c == '#');
  return out;
}

}  // namespace talmora::nube::testing
