/*
 * Turns FFmpeg error codes into messages. media_error_text maps a code to a short Spanish
 * sentence, trying the FFmpeg codes first, then the errno range, then a general text. media_error
 * puts the caller's words before that sentence and passes FFmpeg's own wording along as a separate
 * argument.
 */
#include "av_handles.hpp"

#include "talmora/archivo/decode/media_error.hpp"
#include "talmora/base/library_text.hpp"

namespace talmora::archivo {

namespace {

std::string ffmpeg_text(int code) {
  // For a code it does not know FFmpeg still writes "Error number <code> occurred".
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

// FFmpeg's tagged codes, such as AVERROR_EOF, lie far below -4096, so the errno range cannot
// swallow them. AVERROR(ENOENT), which is -2 on Linux, matches no case and becomes
// system_error_text(2). Zero, positive values and unlisted tags end at the general text.
std::string media_error_text(int averror) {
  switch (averror) {
    case AVERROR_INVALIDDATA:
      return "los datos del audio no son válidos";
    case AVERROR_EOF:
      return "el archivo termina antes de tiempo";
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND:
    case AVERROR_PROTOCOL_NOT_FOUND:
    case AVERROR_OPTION_NOT_FOUND:
    case AVERROR_FILTER_NOT_FOUND:
    case AVERROR_ENCODER_NOT_FOUND:
    case AVERROR_MUXER_NOT_FOUND:
    case AVERROR_BSF_NOT_FOUND:
      return "ese formato no se puede leer";
    case AVERROR_PATCHWELCOME:
      return "el archivo usa una variante del formato que no se puede leer";
    case AVERROR_EXIT:
    case AVERROR_EXTERNAL:
    case AVERROR_BUG:
    case AVERROR_BUG2:
    case AVERROR_BUFFER_TOO_SMALL:
    case AVERROR_UNKNOWN:
    case AVERROR_EXPERIMENTAL:
    case AVERROR_INPUT_CHANGED:
    case AVERROR_OUTPUT_CHANGED:
      return "falló el decodificador de audio";
    default:
      break;
  }
  // The other codes are the system's errno values, negated.
  if (averror < 0 && averror > -4096) return base::system_error_text(-averror);
  return "falló el decodificador de audio";
}

base::Error media_error(std::string_view what, int averror) {
  return base::library_error(std::string(what) + ": " + media_error_text(averror),
                             ffmpeg_text(averror));
}

}  // namespace talmora::archivo
