/*
 * Puts a Diarizer behind the SpeakerSource interface. All calls go to the one owned object, so
 * clustering covers the speakers gathered by the earlier diarize calls.
 */
#include "talmora/archivo/pipeline/speaker_source.hpp"

namespace talmora::archivo {
namespace {

class DiarizerSpeakers final : public SpeakerSource {
 public:
  explicit DiarizerSpeakers(Diarizer diarizer) : diarizer_(std::move(diarizer)) {}

  std::vector<SpeakerTurn> diarize(std::span<const float> window, double offset) override {
    // The qualifier is needed: inside the class a bare diarize would find this member and hide the
    // free function.
    return archivo::diarize(diarizer_, window, offset);
  }
  std::size_t known_speakers() const override { return diarizer_.known().size(); }
  std::vector<unsigned> cluster(
      std::span<const std::optional<double>> first_appearance) const override {
    return cluster_speakers(diarizer_, first_appearance);
  }

 private:
  Diarizer diarizer_;
};

}  // namespace

std::unique_ptr<SpeakerSource> diarizer_speakers(Diarizer diarizer) {
  return std::make_unique<DiarizerSpeakers>(std::move(diarizer));
}

}  // namespace talmora::archivo
