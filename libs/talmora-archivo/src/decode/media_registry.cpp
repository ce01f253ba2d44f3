/*
 * Holds the white lists of containers and codecs and answers questions against them. build joins
 * the names into the comma-separated strings that FFmpeg's options take, and media_registry keeps
 * the one result for the whole process. accepts_format checks a demuxer that was found, and
 * decoder_for picks the decoder for a stream.
 */
#include "media_registry.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/log.h>
}

namespace talmora::archivo::detail {

namespace {

// Demuxer names as FFmpeg spells them; "mov" also reads MP4 and M4A, "matroska" WebM.
constexpr std::array<std::string_view, 10> kFormats = {
    "wav", "aiff", "ogg", "matroska", "webm", "mov", "mp4", "caf", "aac", "flac",
};
// Added after the loop in build, so the joined list ends without a comma.
constexpr std::string_view kMpegAudioFormat = "mp3";

constexpr AVCodecID kCodecs[] = {
    AV_CODEC_ID_MP1,           AV_CODEC_ID_MP2,       AV_CODEC_ID_MP3,
    AV_CODEC_ID_AAC,           AV_CODEC_ID_ALAC,      AV_CODEC_ID_FLAC,
    AV_CODEC_ID_VORBIS,        AV_CODEC_ID_PCM_U8,    AV_CODEC_ID_PCM_S8,
    AV_CODEC_ID_PCM_S16LE,     AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_PCM_U16LE,
    AV_CODEC_ID_PCM_U16BE,     AV_CODEC_ID_PCM_S24LE, AV_CODEC_ID_PCM_S24BE,
    AV_CODEC_ID_PCM_U24LE,     AV_CODEC_ID_PCM_U24BE, AV_CODEC_ID_PCM_S32LE,
    AV_CODEC_ID_PCM_S32BE,     AV_CODEC_ID_PCM_U32LE, AV_CODEC_ID_PCM_U32BE,
    AV_CODEC_ID_PCM_F32LE,     AV_CODEC_ID_PCM_F32BE, AV_CODEC_ID_PCM_F64LE,
    AV_CODEC_ID_PCM_F64BE,     AV_CODEC_ID_PCM_MULAW, AV_CODEC_ID_PCM_ALAW,
    AV_CODEC_ID_ADPCM_IMA_WAV, AV_CODEC_ID_ADPCM_MS,  AV_CODEC_ID_ADPCM_IMA_QT,
};

// The log level is global to the process, so the first call of media_registry silences FFmpeg for
// all its users.
MediaRegistry build() {
  // Problems are reported as values; the library's own messages would only reach stderr.
  av_log_set_level(AV_LOG_QUIET);
  MediaRegistry r;
  for (std::string_view f : kFormats) {
    r.format_names += std::string(f) + ",";
  }
  r.format_names += std::string(kMpegAudioFormat);
  // The decoders that the format reader may open while it studies the streams.
  std::vector<std::string> names;
  // A codec that this FFmpeg build cannot decode adds no name.
  for (AVCodecID id : kCodecs) {
    if (const AVCodec* c = avcodec_find_decoder(id)) {
      names.emplace_back(c->name);
    }
  }
  // Named by hand because a lookup by AV_CODEC_ID_OPUS may return FFmpeg's native decoder, while
  // decoder_for insists on libopus.
  names.emplace_back("libopus");
  for (const auto& n : names) {
    if (!r.decoder_names.empty()) {
      r.decoder_names += ",";
    }
    r.decoder_names += n;
  }
  return r;
}

}  // namespace

// A demuxer's name may itself be a list, such as "mov,mp4,m4a,3gp,3g2,mj2"; one name in common is
// enough.
bool MediaRegistry::accepts_format(const AVInputFormat& format) const {
  return format.name != nullptr && av_match_list(format.name, format_names.c_str(), ',') > 0;
}

const AVCodec* MediaRegistry::decoder_for(AVCodecID codec) const {
  if (codec == AV_CODEC_ID_OPUS) {
    return avcodec_find_decoder_by_name("libopus");
  }
  // Without this test, any codec that the FFmpeg build supports would be accepted.
  if (std::find(std::begin(kCodecs), std::end(kCodecs), codec) == std::end(kCodecs)) {
    return nullptr;
  }
  return avcodec_find_decoder(codec);
}

const MediaRegistry& media_registry() {
  static const MediaRegistry registry = build();
  return registry;
}

}  // namespace talmora::archivo::detail
