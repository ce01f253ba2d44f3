// Every failure that FFmpeg can hand the decoder reaches the user in Spanish, with
// FFmpeg's own text kept as the detail for the log.

#include "talmora/archivo/decode/media_error.hpp"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/error.h>
}

#include <string>

namespace talmora::archivo {
namespace {

// av_strerror writes a generic NUL-terminated message even for a code it does not know, so its
// result can be ignored and the array still converts to a usable string.
std::string ffmpeg_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

TEST(MediaError, EveryFfmpegFailureIsSpanish) {
  // The closing literal matches none of the named codes nor the errno range added below, so the
  // wording for an unrecognised code is tested as well.
  std::vector<int> codes = {AVERROR_BSF_NOT_FOUND,
                            AVERROR_BUG,
                            AVERROR_BUFFER_TOO_SMALL,
                            AVERROR_DECODER_NOT_FOUND,
                            AVERROR_DEMUXER_NOT_FOUND,
                            AVERROR_ENCODER_NOT_FOUND,
                            AVERROR_EOF,
                            AVERROR_EXIT,
                            AVERROR_EXTERNAL,
                            AVERROR_FILTER_NOT_FOUND,
                            AVERROR_INVALIDDATA,
                            AVERROR_MUXER_NOT_FOUND,
                            AVERROR_OPTION_NOT_FOUND,
                            AVERROR_PATCHWELCOME,
                            AVERROR_PROTOCOL_NOT_FOUND,
                            AVERROR_STREAM_NOT_FOUND,
                            AVERROR_BUG2,
                            AVERROR_UNKNOWN,
                            AVERROR_EXPERIMENTAL,
                            AVERROR_INPUT_CHANGED,
                            AVERROR_OUTPUT_CHANGED,
                            AVERROR_HTTP_NOT_FOUND,
                            -123456789};
  // Adds the system errors 1 to 133 in FFmpeg's form, which on POSIX is the negated errno: ENOMEM,
  // 12 on Linux, becomes -12.
  for (int e = 1; e < 134; ++e) codes.push_back(AVERROR(e));
  for (int code : codes) {
    SCOPED_TRACE(code);
    const base::Error error = media_error("El audio no se pudo leer", code);
    const std::string english = ffmpeg_text(code);
    EXPECT_TRUE(error.message.starts_with("El audio no se pudo leer: ")) << error.message;
    // The whole message is searched, so English text may not even follow the Spanish part; it has
    // to arrive unchanged in detail instead.
    EXPECT_EQ(error.message.find(english), std::string::npos) << error.message;
    EXPECT_EQ(error.detail, english);
  }
  struct Row {
    int code;
    const char* text;
  };
  const Row rows[] = {
      {AVERROR_INVALIDDATA, "los datos del audio no son válidos"},
      {AVERROR_DECODER_NOT_FOUND, "ese formato no se puede leer"},
      {AVERROR(ENOMEM), "no hay memoria suficiente"},
      {AVERROR(EIO), "error de lectura o escritura en el disco"},
  };
  // The loop above would accept one vague Spanish phrase for all codes; these rows pin the exact
  // wording of four common failures.
  for (const Row& row : rows) EXPECT_EQ(media_error_text(row.code), row.text);
}

}  // namespace
}  // namespace talmora::archivo
