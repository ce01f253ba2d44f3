/*
 * Builds a complete WAV file in memory: a 44-byte header for 16 kHz mono 16-bit PCM, then the
 * samples, with numbers in little-endian order.
 */
#include "talmora/nube/cloud/wav.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace talmora::nube {

namespace {

void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put_u16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

// Sizes too large for their 32-bit field become its maximum instead of wrapping to a small number.
std::uint32_t saturate_u32(std::uint64_t v) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::int16_t sample_to_pcm16(float sample) {
  // Clamping leaves NaN as it is, and converting NaN to an integer is undefined.
  if (std::isnan(sample)) return 0;
  float clamped = std::clamp(sample, -1.0f, 1.0f);
  // The cast drops the fraction: 0.5 gives 16383, and -1 gives -32767.
  return static_cast<std::int16_t>(clamped * 32767.0f);
}

std::string encode_wav(std::span<const float> samples) {
  std::uint64_t data_size = std::uint64_t{2} * samples.size();
  std::string out;
  out.reserve(44 + samples.size() * 2);
  out += "RIFF";
  // Counts what follows this field: 16,000 samples are 32,000 data bytes, so it holds 32,036.
  put_u32(out, saturate_u32(36 + data_size));
  out += "WAVEfmt ";
  put_u32(out, 16);
  put_u16(out, 1);
  put_u16(out, 1);
  put_u32(out, 16000);
  put_u32(out, 32000);
  put_u16(out, 2);
  put_u16(out, 16);
  out += "data";
  put_u32(out, saturate_u32(data_size));
  for (float x : samples) put_u16(out, static_cast<std::uint16_t>(sample_to_pcm16(x)));
  return out;
}

}  // namespace talmora::nube
