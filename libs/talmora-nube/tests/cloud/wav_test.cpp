/*
 * Checks the WAV encoder byte for byte and its sample conversion value by value. The expected
 * files are written as hex, joined from fixed header parts with the two length fields between
 * them, so a changed field shows up at its place in the comparison.
 */
#include "talmora/nube/cloud/wav.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace talmora::nube {
namespace {

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Read as unsigned: a negative char would give a negative index into the digits.
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

const std::string kHeaderStart = "52494646";  // RIFF
// Numbers are little-endian: 803e0000 is 0x3e80, or 16,000.
const std::string kFormat =
    "57415645666d7420"  // WAVEfmt
    "10000000"
    "0100"
    "0100"  // 16, PCM, mono
    "803e0000"
    "007d0000"  // 16000 Hz, 32000 B/s
    "0200"
    "1000";  // block 2, 16 bits

TEST(EncodeWav, NoSamplesIsTheBareHeader) {
  std::string wav = encode_wav({});
  // The first length leaves out the 8 bytes up to and including itself: 44 - 8 = 36, or 0x24.
  EXPECT_EQ(hex(wav), kHeaderStart + "24000000" + kFormat + "64617461" + "00000000");
}

TEST(EncodeWav, AKnownPieceByteForByte) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> samples{
      0.0f, 0.5f,  -1.0f, 1.0f, 2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
      -inf, 1e-5f, -0.5f};
  std::string wav = encode_wav(samples);
  ASSERT_EQ(wav.size(), 44u + 20u);
  // Ten samples of 2 bytes make 20 (0x14), and 36 + 20 = 56 (0x38).
  EXPECT_EQ(hex(wav), kHeaderStart + "38000000" + kFormat + "64617461" + "14000000" +
                          "0000"    // 0
                          "ff3f"    // 0.5 -> 16383
                          "0180"    // -1 -> -32767
                          "ff7f"    // 1 -> 32767
                          "ff7f"    // 2 clamps to 32767
                          "0180"    // -3 clamps to -32767
                          "0000"    // NaN -> 0
                          "0180"    // -inf clamps
                          "0000"    // 0.32767 truncates to 0
                          "01c0");  // -0.5 -> -16383 (toward zero)
}

TEST(EncodeWav, SamplesSaturateInsteadOfOverflowing) {
  struct Case {
    float in;
    std::int16_t out;
  } cases[] = {
      {0.0f, 0},
      {-0.0f, 0},
      {0.99999f, 32766},
      {1.0f, 32767},
      {1.0e30f, 32767},
      {-1.0e30f, -32767},
      {std::numeric_limits<float>::infinity(), 32767},
      {-std::numeric_limits<float>::infinity(), -32767},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {-std::numeric_limits<float>::quiet_NaN(), 0},
      {3.0e-5f, 0},
      {-3.1e-5f, -1},
  };
  // Scaling is by 32,767 and drops the fraction: 0.99999 gives 32,766.67, so 32,766, and -3.1e-5
  // gives -1.02, so -1. The lowest result is -32,767, so both signs have the same range.
  for (const Case& c : cases) EXPECT_EQ(sample_to_pcm16(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace talmora::nube
