/*
 * Checks the reader that pulls key and value metadata out of an ONNX file, and the two checks that
 * decide whether a segmentation or voice print model can be used. No model files are needed: small
 * helpers encode a minimal model by hand as protocol-buffer bytes. Each case alters one complete
 * metadata map through with(), encodes it, reads it back and passes the result to the matching
 * check. Damaged bytes have to fail in the reader, while unsuitable values have to pass the reader
 * and fail in the check.
 */
#include "../../src/diarize/onnx_metadata.hpp"

#include <gtest/gtest.h>

#include <map>

namespace talmora::archivo::detail {
namespace {

// Protocol-buffer encoding of a ModelProto with an IR version, a graph and metadata.
std::string varint(uint64_t v) {
  std::string out;
  do {
    uint8_t b = v & 0x7f;
    v >>= 7;
    out.push_back(static_cast<char>(v ? b | 0x80 : b));
  } while (v);
  return out;
}
// The key packs the field number above a 3-bit wire type, where 2 means length-delimited. Field 14
// gives 14 × 8 + 2 = 114, a single byte.
std::string bytes_field(uint64_t number, const std::string& payload) {
  return varint(number << 3 | 2) + varint(payload.size()) + payload;
}
// Entries are written in key order because the map is sorted, which decides what a cut at the end
// of the bytes damages.
std::string model(const std::map<std::string, std::string>& metadata, bool graph = true) {
  std::string out = varint(1 << 3) + varint(8);  // ir_version 8
  if (graph) out += bytes_field(7, bytes_field(1, "nodo") + bytes_field(2, "grafo"));
  for (const auto& [k, v] : metadata) out += bytes_field(14, bytes_field(1, k) + bytes_field(2, v));
  return out;
}

// The class count follows from the speakers: with 3 speakers and at most 2 at once there is 1
// silent class, 3 single voices and 3 pairs, 7 in all.
const std::map<std::string, std::string> kSegmentation = {
    {"sample_rate", "16000"},
    {"window_size", "160000"},
    {"receptive_field_size", "991"},
    {"receptive_field_shift", "270"},
    {"num_speakers", "3"},
    {"powerset_max_classes", "2"},
    {"num_classes", "7"},
    {"model_type", "pyannote-segmentation-3.0"}};
const std::map<std::string, std::string> kVoicePrint = {{"framework", "3d-speaker"},
                                                        {"output_dim", "192"},
                                                        {"sample_rate", "16000"},
                                                        {"normalize_samples", "1"},
                                                        {"language", "Chinese"}};

// Takes the map by value, so the shared constants stay intact. A null value removes the key, while
// an empty string keeps it with no content; the language cases need both.
std::map<std::string, std::string> with(std::map<std::string, std::string> m,
                                        const std::string& key, const char* value) {
  if (value == nullptr) {
    m.erase(key);
  } else {
    m[key] = value;
  }
  return m;
}

TEST(OnnxMetadata, ReadsWholeModelsAndRefusesDamagedOnes) {
  auto good = read_onnx_metadata(model(kVoicePrint));
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good->at("framework"), "3d-speaker");
  // The graph also holds strings in fields 1 and 2, like a metadata entry, so an equal count shows
  // that they were not mistaken for one.
  EXPECT_EQ(good->size(), kVoicePrint.size());

  const std::string whole = model(kSegmentation);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Dropping 3 bytes cuts the value of window_size, the last key in order. The first 8 bytes hold
  // the version (2), the graph's key and length (2) and 4 of its 13 payload bytes. Wire type 3
  // opens a group, which the reader refuses.
  const Case bad[] = {
      {"cut inside the metadata", whole.substr(0, whole.size() - 3)},
      {"cut inside the graph", whole.substr(0, 8)},
      {"text", "Esto no es un modelo.\n"},
      {"empty", ""},
      {"no graph", model(kSegmentation, false)},
      {"a group wire type", varint(7 << 3 | 3)},
  };
  for (const Case& c : bad) {
    EXPECT_FALSE(read_onnx_metadata(c.bytes).ok()) << c.name;
  }
}

TEST(OnnxMetadata, SegmentationModelsNeedEveryKeyTheLibraryReads) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> metadata;
    bool ok;
  };
  // With at most one speaker at a time the classes are 1 + 3 = 4, so that row passes, while 6 fits
  // no such sum for pairs. The value "160000s" catches a parser that stops at the first non-digit.
  const Case cases[] = {
      {"complete", kSegmentation, true},
      {"no model_type is fine", with(kSegmentation, "model_type", nullptr), true},
      {"single-speaker powerset",
       with(with(kSegmentation, "powerset_max_classes", "1"), "num_classes", "4"), true},
      {"no sample_rate", with(kSegmentation, "sample_rate", nullptr), false},
      {"no window_size", with(kSegmentation, "window_size", nullptr), false},
      {"no receptive_field_size", with(kSegmentation, "receptive_field_size", nullptr), false},
      {"no receptive_field_shift", with(kSegmentation, "receptive_field_shift", nullptr), false},
      {"no num_speakers", with(kSegmentation, "num_speakers", nullptr), false},
      {"no powerset_max_classes", with(kSegmentation, "powerset_max_classes", nullptr), false},
      {"8 kHz", with(kSegmentation, "sample_rate", "8000"), false},
      {"powerset of 3", with(kSegmentation, "powerset_max_classes", "3"), false},
      {"class count that does not fit", with(kSegmentation, "num_classes", "6"), false},
      {"not a number", with(kSegmentation, "window_size", "160000s"), false},
  };
  for (const Case& c : cases) {
    auto m = read_onnx_metadata(model(c.metadata));
    // Reading has to succeed even for the bad rows, otherwise a refusal could come from the reader
    // and not from the check under test.
    ASSERT_TRUE(m.ok()) << c.name;
    EXPECT_EQ(check_segmentation_metadata(*m).ok(), c.ok) << c.name;
  }
}

TEST(OnnxMetadata, VoicePrintModelsNeedAKnownFrameworkAndTheirKeys) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> metadata;
    bool ok;
  };
  // feature_normalize_type is optional: the complete map lacks it and passes, global-mean passes
  // too, and another value is refused.
  const Case cases[] = {
      {"complete", kVoicePrint, true},
      {"wespeaker", with(kVoicePrint, "framework", "wespeaker"), true},
      {"global-mean features", with(kVoicePrint, "feature_normalize_type", "global-mean"), true},
      {"no framework", with(kVoicePrint, "framework", nullptr), false},
      {"unknown framework", with(kVoicePrint, "framework", "nemo"), false},
      {"no output_dim", with(kVoicePrint, "output_dim", nullptr), false},
      {"no language", with(kVoicePrint, "language", nullptr), false},
      {"empty language", with(kVoicePrint, "language", ""), false},
      {"no normalize_samples", with(kVoicePrint, "normalize_samples", nullptr), false},
      {"other feature normalisation", with(kVoicePrint, "feature_normalize_type", "per-utt"),
       false},
      {"8 kHz", with(kVoicePrint, "sample_rate", "8000"), false},
  };
  for (const Case& c : cases) {
    auto m = read_onnx_metadata(model(c.metadata));
    ASSERT_TRUE(m.ok()) << c.name;
    EXPECT_EQ(check_voice_print_metadata(*m).ok(), c.ok) << c.name;
  }
}

}  // namespace
}  // namespace talmora::archivo::detail
