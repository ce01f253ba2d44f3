#pragma once
// FFmpeg's failures (negative AVERROR codes) as the Spanish the user reads; FFmpeg's
// own English text goes only into the error's detail, for the diagnostic log.

#include <string>
#include <string_view>

#include "talmora/base/result.hpp"

namespace talmora::archivo {

// "los datos del audio no son válidos", "no hay memoria suficiente", ...
std::string media_error_text(int averror);

// "<what>: <media_error_text>", with FFmpeg's text as the detail.
base::Error media_error(std::string_view what, int averror);

}  // namespace talmora::archivo
