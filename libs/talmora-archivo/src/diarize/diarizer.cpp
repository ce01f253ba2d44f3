/*
 * Finds who speaks when in windows of 16 kHz audio, using sherpa-onnx. new_diarizer checks the
 * options, the library and both model files, then loads the native objects into a State. diarize
 * runs one window through the library, then lets assign_window_speakers link the window's speakers
 * to the known ones, with voice prints computed on demand. The known list lives in State and
 * carries over from one window to the next, and cluster_speakers works on that same list. Native
 * calls that may throw run inside guarded.
 */
#include "talmora/archivo/diarize/diarizer.hpp"

#include <cmath>
#include <limits>

#include "../sherpa/diarization_api.hpp"
#include "model_check.hpp"
#include "talmora/archivo/diarize/speaker_clustering.hpp"
#include "talmora/archivo/diarize/speaker_matching.hpp"
#include "talmora/archivo/diarize/voice_print.hpp"
#include "talmora/nube/sherpa/sherpa_library.hpp"

namespace talmora::archivo {

namespace {

const char kDiarizationRejected[] = "sherpa-onnx rejected the diarization models";
const char kVoicePrintRejected[] = "sherpa-onnx rejected the voice print model";
constexpr int32_t kRate = 16000;
constexpr int32_t kMaxThreads = 64;

// The library allocates these objects, so each deleter calls the library's matching destroy
// function rather than delete.
struct DiarizationFree {
  void operator()(const SherpaOnnxOfflineSpeakerDiarization* p) const {
    SherpaOnnxDestroyOfflineSpeakerDiarization(p);
  }
};
struct ExtractorFree {
  void operator()(const SherpaOnnxSpeakerEmbeddingExtractor* p) const {
    SherpaOnnxDestroySpeakerEmbeddingExtractor(p);
  }
};
struct ResultFree {
  void operator()(const SherpaOnnxOfflineSpeakerDiarizationResult* p) const {
    SherpaOnnxOfflineSpeakerDiarizationDestroyResult(p);
  }
};
// The sorted segments are an array allocated apart from the result, so they need their own
// release.
struct SegmentsFree {
  void operator()(const SherpaOnnxOfflineSpeakerDiarizationSegment* p) const {
    SherpaOnnxOfflineSpeakerDiarizationDestroySegment(p);
  }
};
struct StreamFree {
  void operator()(const SherpaOnnxOnlineStream* p) const { SherpaOnnxDestroyOnlineStream(p); }
};
struct EmbeddingFree {
  void operator()(const float* p) const { SherpaOnnxSpeakerEmbeddingExtractorDestroyEmbedding(p); }
};

// Names the first setting that fails. speaker_count is not checked here, since new_diarizer has
// already turned 0 into "not set".
base::Status check_options(const DiarizerOptions& o) {
  if (o.threads < 1 || o.threads > kMaxThreads) {
    return base::error("ajuste de hablantes no válido: threads");
  }
  // The library takes 0 for "its default" and a negative threshold as an error.
  if (!std::isfinite(o.cluster_threshold) || o.cluster_threshold <= 0.0f) {
    return base::error("ajuste de hablantes no válido: cluster_threshold");
  }
  // Only NaN and infinities are refused; zero and negative thresholds pass.
  if (!std::isfinite(o.match_threshold)) {
    return base::error("ajuste de hablantes no válido: match_threshold");
  }
  return {};
}

// Calls into the library never let an exception through: one that throws counts as
// having given `fallback`.
template <class F, class T>
T guarded(F&& f, T fallback) {
  // T comes from the fallback alone, which is why callers cast nullptr to the exact pointer type
  // they expect.
  auto result = nube::sherpa_call(std::forward<F>(f));
  return result ? std::move(result).value() : fallback;
}

}  // namespace

struct Diarizer::State {
  DiarizerOptions options;
  std::vector<KnownSpeaker> known;
  std::unique_ptr<const SherpaOnnxOfflineSpeakerDiarization, DiarizationFree> diarization;
  std::unique_ptr<const SherpaOnnxSpeakerEmbeddingExtractor, ExtractorFree> extractor;
  // Length of a voice print in floats. It is set once the extractor is loaded, and new_diarizer
  // hands out no Diarizer where it is not positive.
  int32_t dimension = 0;

  std::optional<std::vector<float>> voice_print(std::span<const float> audio) const;
};

// Feeds the audio through a fresh stream and returns the normalised print. Nothing comes back when
// the stream cannot be made, the audio does not suffice for the model, or the library throws.
std::optional<std::vector<float>> Diarizer::State::voice_print(std::span<const float> audio) const {
  // The C interface counts samples in int32_t, so longer audio is cut to its first 2147483647
  // samples.
  if (audio.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    audio = audio.first(static_cast<std::size_t>(std::numeric_limits<int32_t>::max()));
  }
  return guarded(
      [&]() -> std::optional<std::vector<float>> {
        std::unique_ptr<const SherpaOnnxOnlineStream, StreamFree> stream(
            SherpaOnnxSpeakerEmbeddingExtractorCreateStream(extractor.get()));
        if (!stream) return std::nullopt;
        SherpaOnnxOnlineStreamAcceptWaveform(stream.get(), kRate, audio.data(),
                                             static_cast<int32_t>(audio.size()));
        // Tells the extractor that no more audio will come; it must precede the readiness test,
        // which could otherwise still wait for input.
        SherpaOnnxOnlineStreamInputFinished(stream.get());
        if (SherpaOnnxSpeakerEmbeddingExtractorIsReady(extractor.get(), stream.get()) != 1) {
          return std::nullopt;
        }
        std::unique_ptr<const float, EmbeddingFree> values(
            SherpaOnnxSpeakerEmbeddingExtractorComputeEmbedding(extractor.get(), stream.get()));
        if (!values || dimension <= 0) return std::nullopt;
        // The library returns a bare pointer with no length, so dimension decides how much is
        // copied. The copy outlives `values`, which is freed on return.
        std::vector<float> print(values.get(), values.get() + dimension);
        normalise_voice_print(print);
        return print;
      },
      std::optional<std::vector<float>>());
}

// The special members are defined here, where State is complete, as unique_ptr needs that to
// delete it. A moved-from Diarizer holds a null state_, so its accessors must not be called.
Diarizer::Diarizer(std::unique_ptr<State> state) : state_(std::move(state)) {}
Diarizer::Diarizer(Diarizer&&) noexcept = default;
Diarizer& Diarizer::operator=(Diarizer&&) noexcept = default;
Diarizer::~Diarizer() = default;

const DiarizerOptions& Diarizer::options() const {
  return state_->options;
}
const std::vector<KnownSpeaker>& Diarizer::known() const {
  return state_->known;
}
int32_t Diarizer::dimension() const {
  return state_->dimension;
}

base::Result<Diarizer> new_diarizer(const nube::ModelFile& segmentation,
                                    const nube::ModelFile& voice_print, DiarizerOptions options) {
  // A count of 0 means the same as none given.
  if (options.speaker_count == 0u) options.speaker_count.reset();
  if (auto ok = check_options(options); !ok) return ok.error();
  if (auto library = nube::check_sherpa_library(); !library) return library.error();
  // Both files are verified before the library parses them; a failure of either gives the same
  // message, without the reason.
  if (!detail::verify_model(segmentation, detail::ModelKind::kSegmentation) ||
      !detail::verify_model(voice_print, detail::ModelKind::kVoicePrint)) {
    return base::error(kDiarizationRejected);
  }
  // The configurations keep only c_str() pointers, so these strings must live until both create
  // calls are done.
  const std::string segmentation_path = segmentation.path.string();
  const std::string voice_print_path = voice_print.path.string();

  auto state = std::make_unique<Diarizer::State>();
  state->options = options;

  SherpaOnnxOfflineSpeakerDiarizationConfig config{};
  config.segmentation.pyannote.model = segmentation_path.c_str();
  config.segmentation.pyannote.window_shift_ratio = 0.1f;
  config.segmentation.num_threads = options.threads;
  config.segmentation.debug = 0;
  config.segmentation.provider = "cpu";
  config.embedding.model = voice_print_path.c_str();
  config.embedding.num_threads = options.threads;
  config.embedding.debug = 0;
  config.embedding.provider = "cpu";
  config.clustering.num_clusters = -1;  // the user's count is applied across windows, not here
  config.clustering.threshold = options.cluster_threshold;
  config.clustering.compute_confidence = 0;
  // In seconds: a lone turn of 0.2 is dropped, and two turns of one speaker 0.4 apart are joined.
  config.min_duration_on = 0.3f;
  config.min_duration_off = 0.5f;
  state->diarization.reset(
      guarded([&] { return SherpaOnnxCreateOfflineSpeakerDiarization(&config); },
              static_cast<const SherpaOnnxOfflineSpeakerDiarization*>(nullptr)));
  // The models must work at kRate, because samples are passed on without conversion. A call that
  // throws yields 0, which differs from kRate and so is rejected too.
  if (!state->diarization ||
      guarded(
          [&] {
            return SherpaOnnxOfflineSpeakerDiarizationGetSampleRate(state->diarization.get());
          },
          0) != kRate) {
    return base::error(kDiarizationRejected);
  }

  SherpaOnnxSpeakerEmbeddingExtractorConfig extractor{};
  extractor.model = voice_print_path.c_str();
  extractor.num_threads = options.threads;
  extractor.debug = 0;
  extractor.provider = "cpu";
  // The voice print model is loaded a second time on its own: the diarization object uses its copy
  // to group speech inside a window, while this one makes the prints that are compared across
  // windows.
  state->extractor.reset(
      guarded([&] { return SherpaOnnxCreateSpeakerEmbeddingExtractor(&extractor); },
              static_cast<const SherpaOnnxSpeakerEmbeddingExtractor*>(nullptr)));
  if (!state->extractor) {
    state->diarization.reset();
    return base::error(kVoicePrintRejected);
  }
  state->dimension =
      guarded([&] { return SherpaOnnxSpeakerEmbeddingExtractorDim(state->extractor.get()); }, 0);
  if (state->dimension <= 0) {
    return base::error(kVoicePrintRejected);
  }
  return Diarizer(std::move(state));
}

// Returns the turns of one window; `offset` is the window's place in the recording. An empty
// window, a library failure and a window without speech all give an empty list, so the caller
// cannot tell them apart.
std::vector<SpeakerTurn> diarize(Diarizer& diarizer, std::span<const float> window, double offset) {
  Diarizer::State& s = *diarizer.state_;
  // Unlike voice_print, a window too long for int32_t is refused, not cut.
  if (window.empty() ||
      window.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    return {};
  }
  std::vector<WindowSegment> segments = guarded(
      [&] {
        std::vector<WindowSegment> out;
        std::unique_ptr<const SherpaOnnxOfflineSpeakerDiarizationResult, ResultFree> result(
            SherpaOnnxOfflineSpeakerDiarizationProcess(s.diarization.get(), window.data(),
                                                       static_cast<int32_t>(window.size())));
        if (!result) return out;
        const int32_t n = SherpaOnnxOfflineSpeakerDiarizationResultGetNumSegments(result.get());
        if (n <= 0) return out;
        std::unique_ptr<const SherpaOnnxOfflineSpeakerDiarizationSegment, SegmentsFree> sorted(
            SherpaOnnxOfflineSpeakerDiarizationResultSortByStartTime(result.get()));
        if (!sorted) return out;
        out.reserve(static_cast<std::size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
          const auto& seg = sorted.get()[i];
          // The library sees the window alone, so these times count from its start; `offset` is
          // passed on separately below. The values are copied because the native array is freed
          // when the lambda returns.
          out.push_back(WindowSegment{seg.start, seg.end, seg.speaker});
        }
        return out;
      },
      std::vector<WindowSegment>());
  if (segments.empty()) {
    return {};
  }
  // The callback refers to `window` and the state by reference and is meant for use during this
  // call. It gathers one speaker's audio from the window and may return no print.
  return assign_window_speakers(s.known, s.options, segments, offset, [&](const WindowSpeaker& w) {
    return s.voice_print(gather_voice_print_audio(window, w));
  });
}

// Forwards to the overload that takes the speakers and the threshold explicitly.
std::vector<unsigned> cluster_speakers(const Diarizer& diarizer,
                                       std::span<const std::optional<double>> first_appearance) {
  return cluster_speakers(diarizer.known(), diarizer.options().match_threshold, first_appearance);
}

}  // namespace talmora::archivo
