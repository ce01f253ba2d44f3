/*
 * Averages the channels of a decoded audio frame into one float per sample position. mix_to_mono
 * sizes the output and picks a loop by sample format: mix_packed for interleaved samples,
 * mix_planar for one buffer per channel. Both are templates over small types that give the stored
 * sample type T and its conversion f, so a new format needs such a type and a case in the switch.
 */
#include "mixdown.hpp"

#include <cstdint>
#include <cstring>

namespace talmora::archivo::detail {

namespace {

// Unsigned samples have their silence at 128: 0 gives -1.0, 128 gives 0.0 and 255 gives 0.9921875.
struct U8 {
  using T = uint8_t;
  static float f(T v) { return (static_cast<int>(v) - 0x80) * (1.0f / (1 << 7)); }
};
struct S16 {
  using T = int16_t;
  static float f(T v) { return v * (1.0f / (1 << 15)); }
};
// A float keeps 24 significant bits, so the largest value, 2147483647, rounds up to exactly 1.0.
struct S32 {
  using T = int32_t;
  static float f(T v) { return static_cast<float>(v) * (1.0f / 2147483648.0f); }
};
struct S64 {
  using T = int64_t;
  static float f(T v) { return static_cast<float>(static_cast<double>(v) / 9223372036854775808.0); }
};
struct Flt {
  using T = float;
  static float f(T v) { return v; }
};
struct Dbl {
  using T = double;
  static float f(T v) { return static_cast<float>(v); }
};

// memcpy reads the sample whatever the alignment of the byte pointer, and without breaking the
// aliasing rules.
template <class F>
typename F::T load(const uint8_t* p) {
  typename F::T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The samples of one position lie side by side, so p simply runs on through the buffer. A stereo
// S16 pair of 16384 and -8192 gives 0.5 - 0.25 = 0.25, halved to 0.125.
template <class F>
void mix_packed(const AVFrame& frame, int channels, float* out) {
  const auto* base = frame.extended_data[0];
  const std::size_t n = static_cast<std::size_t>(frame.nb_samples);
  constexpr std::size_t kSize = sizeof(typename F::T);
  if (channels == 1) {
    for (std::size_t i = 0; i < n; ++i) out[i] = F::f(load<F>(base + i * kSize));
    return;
  }
  const float c = static_cast<float>(channels);
  const auto* p = base;
  for (std::size_t i = 0; i < n; ++i) {
    float sum = 0.0f;
    for (int ch = 0; ch < channels; ++ch, p += kSize) sum += F::f(load<F>(p));
    out[i] = sum / c;
  }
}

// The first plane overwrites `out` and the later ones add to it, so old contents of the vector do
// not matter. The division comes last, once all planes are summed.
template <class F>
void mix_planar(const AVFrame& frame, int channels, float* out) {
  const std::size_t n = static_cast<std::size_t>(frame.nb_samples);
  constexpr std::size_t kSize = sizeof(typename F::T);
  const auto* first = frame.extended_data[0];
  for (std::size_t i = 0; i < n; ++i) out[i] = F::f(load<F>(first + i * kSize));
  for (int ch = 1; ch < channels; ++ch) {
    // extended_data is used because the frame's data array has room for just eight planes.
    const auto* plane = frame.extended_data[ch];
    for (std::size_t i = 0; i < n; ++i) out[i] += F::f(load<F>(plane + i * kSize));
  }
  if (channels > 1) {
    const float c = static_cast<float>(channels);
    for (std::size_t i = 0; i < n; ++i) out[i] /= c;
  }
}

}  // namespace

bool mix_to_mono(const AVFrame& frame, std::vector<float>& mono) {
  // A frame without a channel count is read as mono.
  const int channels = frame.ch_layout.nb_channels < 1 ? 1 : frame.ch_layout.nb_channels;
  mono.resize(frame.nb_samples > 0 ? static_cast<std::size_t>(frame.nb_samples) : 0);
  if (mono.empty()) {
    return true;
  }
  float* out = mono.data();
  switch (static_cast<AVSampleFormat>(frame.format)) {
    case AV_SAMPLE_FMT_U8:
      mix_packed<U8>(frame, channels, out);
      return true;
    case AV_SAMPLE_FMT_S16:
      mix_packed<S16>(frame, channels, out);
      return true;
    case AV_SAMPLE_FMT_S32:
      mix_packed<S32>(frame, channels, out);
      return true;
    case AV_SAMPLE_FMT_S64:
      mix_packed<S64>(frame, channels, out);
      return true;
    case AV_SAMPLE_FMT_FLT:
      mix_packed<Flt>(frame, channels, out);
      return true;
    case AV_SAMPLE_FMT_DBL:
      mix_packed<Dbl>(frame, channels, out);
      return true;
    case AV_SAMPLE_FMT_U8P:
      mix_planar<U8>(frame, channels, out);
      return true;
    case AV_SAMPLE_FMT_S16P:
      mix_planar<S16>(frame, channels, out);
      return true;
    case AV_SAMPLE_FMT_S32P:
      mix_planar<S32>(frame, channels, out);
      return true;
    case AV_SAMPLE_FMT_S64P:
      mix_planar<S64>(frame, channels, out);
      return true;
    case AV_SAMPLE_FMT_FLTP:
      mix_planar<Flt>(frame, channels, out);
      return true;
    case AV_SAMPLE_FMT_DBLP:
      mix_planar<Dbl>(frame, channels, out);
      return true;
    default:
      // Drops the zeros or old samples that resize left, so a refused frame yields no audio.
      mono.clear();
      return false;
  }
}

}  // namespace talmora::archivo::detail
