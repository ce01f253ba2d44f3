#pragma once
// The WAV file that carries one piece to the cloud service: 16 kHz, mono, 16-bit PCM,
// a 44-byte little-endian header and then the samples.

#include <cstdint>
#include <span>
#include <string>

namespace talmora::nube {

// A float sample as 16-bit PCM: clamped to [-1, 1], times 32,767, truncated toward
// zero. Not-a-number becomes 0.
std::int16_t sample_to_pcm16(float sample);

// The file's bytes. Sizes that do not fit the header's 32 bits are written as
// 4,294,967,295.
std::string encode_wav(std::span<const float> samples);

}  // namespace talmora::nube
