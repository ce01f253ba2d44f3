#include "talmora/archivo/diarize/speaker_clustering.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace talmora::archivo {
namespace {

std::vector<float> unit_print_at(float s) {
  return {s, std::sqrt(1.0f - s * s)};
}
const std::vector<float> kBase = {1.0f, 0.0f};

using Times = std::vector<std::optional<double>>;

TEST(SpeakerClustering, MergesAlikeSpeakersIntoLongerOnesAndNumbersByFirstParagraph) {
  struct Case {
    const char* name;
    std::vector<KnownSpeaker> known;
    Times first;
    std::vector<unsigned> expected;
  };
  const Case cases[] = {
      {"no speakers", {}, {}, {}},
      {"one speaker", {{kBase, 4.0}}, {0.0}, {0}},
      {"8 s at similarity 0.6 joins the longer speaker",
       {{unit_print_at(0.6f), 8.0}, {kBase, 30.0}},
       {0.0, 5.0},
       {0, 0}},
      {"12 s at similarity 0.6 stays apart (needs 0.65)",
       {{unit_print_at(0.6f), 12.0}, {kBase, 30.0}},
       {0.0, 5.0},
       {0, 1}},
      // A (3 s) is closest to B (20 s), B to C (60 s): one cluster, numbered after D,
      // whose first paragraph is earlier than A's, B's and C's.
      {"chains end at the longest speaker",
       {{unit_print_at(0.8f), 60.0},
        {unit_print_at(0.95f), 20.0},
        {kBase, 3.0},
        {unit_print_at(-1.0f), 40.0}},
       {30.0, 12.0, 50.0, 1.0},
       {1, 1, 1, 0}},
      {"equal first paragraphs: lower root first",
       {{kBase, 30.0}, {unit_print_at(0.0f), 30.0}},
       {4.0, 4.0},
       {0, 1}},
      {"a cluster without paragraphs comes last",
       {{kBase, 30.0}, {unit_print_at(0.0f), 30.0}, {unit_print_at(-1.0f), 30.0}},
       {std::nullopt, 7.0, 3.0},
       {2, 1, 0}},
      {"an empty print is never merged, nor merged into",
       {{{}, 3.0}, {kBase, 20.0}, {unit_print_at(0.9f), 2.0}},
       {0.0, 1.0, 2.0},
       {0, 1, 1}},
      {"missing first-appearance entries count as none",
       {{kBase, 30.0}, {unit_print_at(0.0f), 30.0}},
       {5.0},
       {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cluster_speakers(c.known, 0.5f, c.first), c.expected);
  }
}

TEST(SpeakerClustering, TiesGoToTheCandidateWithMoreSpeech) {
  // b (1 s) is equally similar to x (5 s) and y (6 s); it joins y, and x stays apart
  // from y, so b's cluster is y's.
  const std::vector<KnownSpeaker> known = {
      {kBase, 1.0}, {unit_print_at(0.7f), 5.0}, {{0.7f, -std::sqrt(1.0f - 0.49f)}, 6.0}};
  // x · y = 0.49 − 0.51 < 0.5: they stay apart. y is first in the transcript.
  const Times first = {2.0, 1.0, 0.0};
  EXPECT_EQ(cluster_speakers(known, 0.5f, first), (std::vector<unsigned>{0, 1, 0}));
}

}  // namespace
}  // namespace talmora::archivo
