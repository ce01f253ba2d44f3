#pragma once
// Turns one decoded buffer into mono 32-bit floats: each sample is converted with the
// standard integer-to-float scaling of its format, and each frame of C channels gives
// the sum of its samples divided by C.

#include <vector>

#include "av_handles.hpp"

namespace talmora::archivo::detail {

// Replaces `mono` with the frame's mixed samples. False when the sample format is not one
// that audio decoders produce (the frame is then left out).
bool mix_to_mono(const AVFrame& frame, std::vector<float>& mono);

}  // namespace talmora::archivo::detail
