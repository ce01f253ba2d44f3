#pragma once
// Speaker diarization of a recording, window by window, with sherpa-onnx: the library
// finds who speaks when inside one window; voice prints tie the window's speakers to the
// speakers known from earlier windows, so each person keeps one number over the recording.
//
// The model files are verified (size, SHA-256, the metadata the library relies on) before
// the library sees them, and every setting is checked first, because the library ends the
// process on some bad models and settings instead of reporting them.
//
// Thread safety: a Diarizer belongs to one thread (the recording job's).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "talmora/archivo/diarize/known_speaker.hpp"
#include "talmora/base/result.hpp"
#include "talmora/nube/sherpa/model_file.hpp"

namespace talmora::archivo {

class Diarizer {
 public:
  Diarizer(Diarizer&&) noexcept;
  Diarizer& operator=(Diarizer&&) noexcept;
  ~Diarizer();

  const DiarizerOptions& options() const;
  const std::vector<KnownSpeaker>& known() const;
  int32_t dimension() const;

  struct State;

 private:
  explicit Diarizer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;

  friend base::Result<Diarizer> new_diarizer(const nube::ModelFile&, const nube::ModelFile&,
                                             DiarizerOptions);
  friend std::vector<SpeakerTurn> diarize(Diarizer&, std::span<const float>, double);
};

// Loads the segmentation model ("segmentacion.onnx") and the voice-print model
// ("huella.onnx"), each described as the component list gives it. Errors: "sherpa-onnx rejected the
// diarization models", "sherpa-onnx rejected the voice print model", or a text naming the bad
// setting.
base::Result<Diarizer> new_diarizer(const nube::ModelFile& segmentation,
                                    const nube::ModelFile& voice_print, DiarizerOptions options);

// Diarizes one window (mono, 16 kHz) that starts `offset` seconds into the recording and
// returns its turns in ascending start time, numbered by known speaker. A window the
// library cannot process, or without speech, gives no turns and changes nothing.
std::vector<SpeakerTurn> diarize(Diarizer& diarizer, std::span<const float> window, double offset);

// The final speaker numbers of the recording (see speaker_clustering.hpp).
std::vector<unsigned> cluster_speakers(const Diarizer& diarizer,
                                       std::span<const std::optional<double>> first_appearance);

}  // namespace talmora::archivo
