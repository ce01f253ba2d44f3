#include "talmora/archivo/decode/audio_file.hpp"

#include <string>
#include <utility>

#include "av_handles.hpp"
#include "file_source.hpp"
#include "media_registry.hpp"
#include "mixdown.hpp"
#include "talmora/archivo/decode/media_error.hpp"
#include "talmora/nube/sherpa/linear_resampler.hpp"

namespace talmora::archivo {

using base::Result;

struct AudioFile::State {
  // Destroyed in reverse order: the decoder and the format reader before their source.
  std::unique_ptr<detail::FileSource> source;
  detail::FormatPtr format;
  detail::CodecPtr decoder;
  detail::PacketPtr packet;
  detail::FramePtr frame;
  int track = -1;
  std::optional<double> total;
  std::vector<float> mono;
  std::optional<nube::LinearResampler> resampler;
  bool finished = false;
};

namespace {

const char kUnreadableFormat[] = "Este formato de archivo no se puede leer.";
const char kNoAudio[] = "El archivo no tiene audio.";
const char kUnreadableCodec[] = "El audio de este archivo usa un formato que no se puede leer.";
const char kConversionFailed[] = "No se pudo convertir el audio.";

// Rates outside this range are not audio that anyone recorded; upsampling a few hertz to
// 16 kHz would multiply a small file into gigabytes of samples.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 768000;

// A format found only by the file's extension (or by a weak guess at its content) is not
// trusted: FFmpeg retries its probe until a score above this one.
constexpr int kMinProbeScore = AVPROBE_SCORE_RETRY;

int default_audio_track(const AVFormatContext& format) {
  int first = -1;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVStream* s = format.streams[i];
    if (s->codecpar == nullptr || s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
      continue;
    }
    if ((s->disposition & AV_DISPOSITION_DEFAULT) != 0) {
      return static_cast<int>(i);
    }
    if (first < 0) {
      first = static_cast<int>(i);
    }
  }
  return first;
}

std::optional<double> track_length(const AVFormatContext& format, const AVStream& stream) {
  if (stream.codecpar->sample_rate <= 0) {
    return std::nullopt;
  }
  if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0 && stream.time_base.num > 0 &&
      stream.time_base.den > 0) {
    return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
  }
  if (format.duration != AV_NOPTS_VALUE && format.duration > 0 &&
      format.duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
    return static_cast<double>(format.duration) / AV_TIME_BASE;
  }
  return std::nullopt;
}

// Mixes one decoded buffer down and appends it, at 16 kHz, to `block`.
std::optional<std::string> take_frame(AudioFile::State& s, const AVFrame& frame,
                                      std::vector<float>& block) {
  if (frame.sample_rate < kMinRate || frame.sample_rate > kMaxRate ||
      frame.ch_layout.nb_channels <= 0) {
    return std::string(kConversionFailed);
  }
  if (!detail::mix_to_mono(frame, s.mono) || s.mono.empty()) {
    return std::nullopt;
  }
  if (frame.sample_rate == kDecodedRate) {
    block.insert(block.end(), s.mono.begin(), s.mono.end());
    return std::nullopt;
  }
  if (!s.resampler || s.resampler->input_rate() != frame.sample_rate) {
    s.resampler.reset();
    auto made = nube::LinearResampler::to_16k(frame.sample_rate);
    if (!made) {
      return std::string(kConversionFailed);
    }
    s.resampler.emplace(std::move(made).value());
  }
  if (!s.resampler->resample(s.mono, block)) {
    return std::string(kConversionFailed);
  }
  return std::nullopt;
}

enum class Receive { kMore, kSkip, kEnd };

// Takes every buffer the decoder has ready. A malformed packet is skipped; the end is
// reported once the decoder has been drained.
Result<Receive> receive_frames(AudioFile::State& s, std::vector<float>& block) {
  while (true) {
    int r = avcodec_receive_frame(s.decoder.get(), s.frame.get());
    if (r == AVERROR(EAGAIN)) {
      return Receive::kMore;
    }
    if (r == AVERROR_EOF) {
      return Receive::kEnd;
    }
    if (r == AVERROR_INVALIDDATA || r == AVERROR(EIO)) {
      return Receive::kSkip;
    }
    if (r < 0) {
      return media_error("El audio no se pudo leer", r);
    }
    auto failed = take_frame(s, *s.frame, block);
    av_frame_unref(s.frame.get());
    if (failed) {
      return base::error(*failed);
    }
  }
}

// The end of the file: the decoder gives up what it still holds and the resampler its tail.
Result<std::optional<std::vector<float>>> finish(AudioFile::State& s, std::vector<float> block) {
  s.finished = true;
  if (avcodec_send_packet(s.decoder.get(), nullptr) >= 0) {
    auto drained = receive_frames(s, block);
    if (!drained) {
      return drained.error();
    }
  }
  if (s.resampler && !s.resampler->resample({}, block, true)) {
    return base::error(kConversionFailed);
  }
  if (block.empty()) {
    return std::optional<std::vector<float>>();
  }
  return std::optional<std::vector<float>>(std::move(block));
}

}  // namespace

AudioFile::AudioFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
AudioFile::AudioFile(AudioFile&&) noexcept = default;
AudioFile& AudioFile::operator=(AudioFile&&) noexcept = default;
AudioFile::~AudioFile() = default;

std::optional<double> AudioFile::total() const {
  return state_->total;
}

Result<AudioFile> open_audio_file(const std::filesystem::path& path) {
  const auto& registry = detail::media_registry();
  auto state = std::make_unique<AudioFile::State>();

  auto source = detail::FileSource::open(path);
  if (!source) {
    return source.error();
  }
  state->source = std::move(source.value());

  // The name is only a hint for the prober: the file is read through our source alone.
  const std::string hint = path.filename().string();
  const AVInputFormat* input = nullptr;
  int score = av_probe_input_buffer2(state->source->io(), &input, hint.c_str(), nullptr, 0, 0);
  if (score <= kMinProbeScore || input == nullptr || !registry.accepts_format(*input)) {
    return base::error(kUnreadableFormat);
  }

  AVFormatContext* raw = avformat_alloc_context();
  if (raw == nullptr) {
    return base::error(kUnreadableFormat);
  }
  raw->pb = state->source->io();
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", registry.format_names.c_str(), 0);
  av_dict_set(&options, "codec_whitelist", registry.decoder_names.c_str(), 0);
  // No protocol is named "none": a demuxer that tries to open another file or URL fails.
  av_dict_set(&options, "protocol_whitelist", "none", 0);
  int r = avformat_open_input(&raw, "", input, &options);
  av_dict_free(&options);
  if (r < 0) {
    return base::error(kUnreadableFormat);  // avformat_open_input freed the context
  }
  state->format.reset(raw);
  // Some containers (raw AAC) state rate and channels only in their packets.
  avformat_find_stream_info(state->format.get(), nullptr);

  int track = default_audio_track(*state->format);
  if (track < 0 || state->format->streams[track]->codecpar->codec_id == AV_CODEC_ID_NONE) {
    return base::error(kNoAudio);
  }
  AVStream* stream = state->format->streams[track];
  for (unsigned i = 0; i < state->format->nb_streams; ++i) {
    if (static_cast<int>(i) != track) {
      state->format->streams[i]->discard = AVDISCARD_ALL;
    }
  }
  state->track = track;
  state->total = track_length(*state->format, *stream);

  const AVCodec* codec = registry.decoder_for(stream->codecpar->codec_id);
  if (codec == nullptr) {
    return base::error(kUnreadableCodec);
  }
  state->decoder.reset(avcodec_alloc_context3(codec));
  if (!state->decoder ||
      avcodec_parameters_to_context(state->decoder.get(), stream->codecpar) < 0) {
    return base::error(kUnreadableCodec);
  }
  state->decoder->pkt_timebase = stream->time_base;
  state->decoder->thread_count = 1;
  if (avcodec_open2(state->decoder.get(), codec, nullptr) < 0) {
    return base::error(kUnreadableCodec);
  }
  state->packet.reset(av_packet_alloc());
  state->frame.reset(av_frame_alloc());
  if (!state->packet || !state->frame) {
    return base::error(kUnreadableCodec);
  }
  return AudioFile(std::move(state));
}

Result<std::optional<std::vector<float>>> next_audio_chunk(AudioFile& file) {
  AudioFile::State& s = *file.state_;
  if (s.finished) {
    return std::optional<std::vector<float>>();
  }
  std::vector<float> block;
  while (true) {
    int r = av_read_frame(s.format.get(), s.packet.get());
    if (r == AVERROR_EOF || (r < 0 && avio_feof(s.source->io()) != 0)) {
      // The end, or a file cut short: what was decoded so far is the audio.
      return finish(s, std::move(block));
    }
    if (r < 0) {
      return media_error("El archivo está dañado", r);
    }
    if (s.packet->stream_index != s.track) {
      av_packet_unref(s.packet.get());
      continue;
    }
    r = avcodec_send_packet(s.decoder.get(), s.packet.get());
    av_packet_unref(s.packet.get());
    if (r == AVERROR_INVALIDDATA || r == AVERROR(EIO)) {
      continue;
    }
    if (r < 0) {
      return media_error("El audio no se pudo leer", r);
    }
    auto received = receive_frames(s, block);
    if (!received) {
      return received.error();
    }
    if (!block.empty()) {
      return std::optional<std::vector<float>>(std::move(block));
    }
  }
}

}  // namespace talmora::archivo
