#pragma once
// The containers and decoders that recorded files may use. Built once per process, on
// first use, from any thread.

#include <string>

#include "av_handles.hpp"

namespace talmora::archivo::detail {

struct MediaRegistry {
  // Comma-separated names for the media library's format and codec white lists.
  std::string format_names;
  std::string decoder_names;

  bool accepts_format(const AVInputFormat& format) const;
  // The decoder for a codec, or null when the codec is not one of ours. Opus is decoded
  // through libopus.
  const AVCodec* decoder_for(AVCodecID codec) const;
};

const MediaRegistry& media_registry();

}  // namespace talmora::archivo::detail
