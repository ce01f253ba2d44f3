/*
 * Tests how the speakers the library labels inside one window are tied to the speakers known for
 * the whole recording. Labels mean nothing outside their window, so voice prints and seconds of
 * speech carry identity from one window to the next. assign_window_speakers() goes through a
 * window's labels and turns segments into numbered turns, and match_window_speaker() makes the
 * choice for one label; both update the caller's list of known speakers. The remaining tests cover
 * the helpers that collect audio for a print, compare and scale prints, and sort turns.
 */
#include "talmora/archivo/diarize/speaker_matching.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "talmora/archivo/diarize/voice_print.hpp"

namespace talmora::archivo {
namespace {

// A unit print whose similarity to {1, 0} is exactly `s`.
std::vector<float> print_at(float s) {
  return {s, std::sqrt(1.0f - s * s)};
}

// Everything but the count keeps its default, and the cases at 0.5 and 0.49 depend on the default
// match threshold.
DiarizerOptions options(std::optional<unsigned> count = std::nullopt) {
  DiarizerOptions o;
  o.speaker_count = count;
  return o;
}

// Voice prints handed out per label, as the extractor would compute them.
VoicePrintFn prints(std::map<int32_t, std::optional<std::vector<float>>> by_label) {
  // The map is captured by copy because the returned function outlives the argument. A label
  // mapped to nullopt stands for a speaker without a print, while a label missing from the map
  // throws.
  return [by_label](const WindowSpeaker& w) { return by_label.at(w.label); };
}

TEST(SpeakerMatching, FirstWindowFoundsOneSpeakerPerLabelMostSpeechFirst) {
  std::vector<KnownSpeaker> known;
  const WindowSegment segs[] = {
      {0.0f, 2.0f, 7}, {2.5f, 6.0f, 3}, {6.5f, 8.0f, 7}, {8.0f, 12.0f, 5}, {12.0f, 13.0f, 3}};
  // Label 3 has 4.5 s, label 5 has 4 s, label 7 has 3.5 s.
  auto turns = assign_window_speakers(known, options(), segs, 600.25,
                                      prints({{3, std::vector<float>{1, 0, 0}},
                                              {5, std::vector<float>{0, 1, 0}},
                                              {7, std::vector<float>{0, 0, 1}}}));
  ASSERT_EQ(known.size(), 3u);
  EXPECT_DOUBLE_EQ(known[0].seconds, 4.5);
  EXPECT_EQ(known[0].voice_print, (std::vector<float>{1, 0, 0}));
  EXPECT_DOUBLE_EQ(known[1].seconds, 4.0);
  EXPECT_DOUBLE_EQ(known[2].seconds, 3.5);
  // Label 7 speaks first but has the least speech, so it gets number 2; numbers follow speech, and
  // turns keep the order of time. The offset and the times are exact in binary, which lets the
  // turns be compared with plain equality.
  const std::vector<SpeakerTurn> expected = {{600.25, 602.25, 2},
                                             {602.75, 606.25, 0},
                                             {606.75, 608.25, 2},
                                             {608.25, 612.25, 1},
                                             {612.25, 613.25, 0}};
  EXPECT_EQ(turns, expected);
}

TEST(SpeakerMatching, WindowSpeakerIsAttachedMergedOrAddedByItsSpeechAndSimilarity) {
  struct Case {
    const char* name;
    // Without a count the list may always grow; with one it is full once it holds that many
    // speakers.
    std::optional<unsigned> count;
    double seconds;
    std::optional<float> similarity;  // to known speaker 0's print {1, 0}
    // Numbers already given to other labels of the same window, which two labels should not share
    // while another choice is left.
    std::vector<unsigned> taken;
    unsigned number;
    std::size_t known_after;
    bool print_changed;
  };
  // Known speakers: 0 with print {1, 0}, 1 with print {0, -1}; both 10 s. The prints used
  // here are always closer to 0 than to 1.
  const Case cases[] = {
      {"short speech takes the closest free speaker however unlike",
       {},
       1.2,
       0.1f,
       {},
       0,
       2,
       false},
      {"exactly 1.5 s at exactly the threshold is merged", {}, 1.5, 0.5f, {}, 0, 2, true},
      {"1.5 s just below the threshold founds a new speaker", {}, 1.5, 0.49f, {}, 2, 3, false},
      {"long speech alike is merged", {}, 20.0, 0.9f, {}, 0, 2, true},
      {"the closest speaker already taken in the window is not used",
       {},
       20.0,
       0.9f,
       {0},
       2,
       3,
       false},
      {"all taken and the list not full: a new speaker", {}, 20.0, 0.9f, {0, 1}, 2, 3, false},
      {"all taken and the list full: merged into the closest anyway",
       2u,
       20.0,
       0.1f,
       {0, 1},
       0,
       2,
       true},
      {"all taken, list full, short speech: closest, no change",
       2u,
       1.0,
       0.9f,
       {0, 1},
       0,
       2,
       false},
      {"list full: unlike long speech is still merged", 2u, 20.0, 0.0f, {}, 0, 2, true},
      {"no print takes the highest free number", {}, 20.0, {}, {1}, 0, 2, false},
      {"no print, all taken, list not full: a speaker without print",
       {},
       20.0,
       {},
       {0, 1},
       2,
       3,
       false},
      {"no print, all taken, list full: the highest number", 2u, 20.0, {}, {0, 1}, 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KnownSpeaker> known = {{{1.0f, 0.0f}, 10.0}, {{0.0f, -1.0f}, 10.0}};
    // The call below changes the list in place, so a copy is needed to see whether a print moved.
    const auto before = known;
    std::optional<std::vector<float>> print;
    if (c.similarity) print = print_at(*c.similarity);
    unsigned k = match_window_speaker(known, options(c.count), c.taken, c.seconds, print);
    EXPECT_EQ(k, c.number);
    ASSERT_EQ(known.size(), c.known_after);
    // Looks at the two original speakers only; a newly founded third one does not count as a
    // change.
    const bool changed = known[0].voice_print != before[0].voice_print ||
                         known[1].voice_print != before[1].voice_print;
    EXPECT_EQ(changed, c.print_changed);
    if (c.known_after == 3) {
      // A speaker founded with a print starts with its own seconds, but one founded without a
      // print starts at 0 with an empty print.
      EXPECT_EQ(known[2].seconds, c.similarity ? c.seconds : 0.0);
      EXPECT_EQ(known[2].voice_print.empty(), !c.similarity.has_value());
    }
  }
}

TEST(SpeakerMatching, MergeWeighsPrintsBySpeechAndRenormalises) {
  std::vector<KnownSpeaker> known = {{{1.0f, 0.0f}, 90.0}};
  // A similarity of 0.6 over 30 s is enough to merge. The weights are the shares of the 120 s
  // total: 90 / 120 = 0.75 for the known print and 0.25 for the new one.
  unsigned k = match_window_speaker(known, options(), {}, 30.0, std::vector<float>{0.6f, 0.8f});
  EXPECT_EQ(k, 0u);
  EXPECT_DOUBLE_EQ(known[0].seconds, 120.0);
  // 0.75 × {1, 0} + 0.25 × {0.6, 0.8} = {0.9, 0.2}, then unit length.
  const float norm = std::sqrt(0.9f * 0.9f + 0.2f * 0.2f);
  EXPECT_FLOAT_EQ(known[0].voice_print[0], 0.9f / norm);
  EXPECT_FLOAT_EQ(known[0].voice_print[1], 0.2f / norm);
}

TEST(SpeakerMatching, EquallySimilarSpeakersGoToTheHigherNumber) {
  std::vector<KnownSpeaker> known = {{{1.0f, 0.0f}, 5.0}, {{1.0f, 0.0f}, 5.0}, {{0.0f, 1.0f}, 5.0}};
  // Speakers 0 and 1 both score 1.0 and speaker 2 scores 0, so a search that kept the first best
  // match would wrongly return 0.
  EXPECT_EQ(match_window_speaker(known, options(), {}, 1.0, std::vector<float>{1.0f, 0.0f}), 1u);
}

TEST(SpeakerMatching, ASpeakerCountOfOneGivesEveryLabelNumberZero) {
  std::vector<KnownSpeaker> known;
  const WindowSegment first[] = {{0, 3, 0}, {3, 5, 1}};
  const WindowSegment second[] = {{0, 1, 4}, {1, 9, 2}, {9, 10, 0}};
  auto any = [](const WindowSpeaker& w) {
    // Odd labels get a print at right angles to that of even ones. In the first window label 1
    // therefore has similarity 0 to the speaker founded by label 0, and still has to join it
    // because the list is full.
    return std::optional<std::vector<float>>(print_at(w.label % 2 ? 0.0f : 1.0f));
  };
  // The arrays differ in length and so in type; spans give the loop one type for both. The known
  // list carries over from the first window to the second.
  for (auto segs :
       {std::span<const WindowSegment>(first), std::span<const WindowSegment>(second)}) {
    for (const SpeakerTurn& t : assign_window_speakers(known, options(1u), segs, 0.0, any)) {
      EXPECT_EQ(t.speaker, 0u);
    }
  }
  EXPECT_EQ(known.size(), 1u);
}

TEST(SpeakerMatching, ATwoSpeakerCountNeverGrowsTheList) {
  std::vector<KnownSpeaker> known = {{{1.0f, 0.0f}, 10.0}, {{0.0f, 1.0f}, 10.0}};
  // Three labels: the first two take both speakers, the third (no print) gets number 1.
  const WindowSegment segs[] = {{0, 5, 0}, {5, 9, 1}, {9, 12, 2}};
  // By speech the labels come in the order 0 (5 s), 1 (4 s), 2 (3 s). When label 2 is reached both
  // numbers are taken and the list is full, so it falls back to the highest number.
  auto turns = assign_window_speakers(known, options(2u), segs, 0.0,
                                      prints({{0, print_at(1.0f)}, {1, print_at(0.0f)}, {2, {}}}));
  ASSERT_EQ(turns.size(), 3u);
  EXPECT_EQ(turns[0].speaker, 0u);
  EXPECT_EQ(turns[1].speaker, 1u);
  EXPECT_EQ(turns[2].speaker, 1u);
  EXPECT_EQ(known.size(), 2u);
}

TEST(VoicePrintAudio, LongestSegmentsWholeUntilSixtySecondsAndClampedToTheWindow) {
  std::vector<float> window(100 * 16000);
  // Each sample holds its own index, so a wrong range or order shows up in the comparison. A float
  // is exact up to 16,777,216, well above the 1,600,000 samples used.
  for (std::size_t i = 0; i < window.size(); ++i) window[i] = static_cast<float>(i);
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> segments;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;  // expected sample ranges
  };
  // The limit is tested before a segment is added: 50 s is under 60, so the 30 s one goes in
  // whole, and at 80 s the last is left out. Segments come longest first, measured before
  // clamping: {99.5, 120.0} precedes {-1.0, 0.5} although each yields 8000 samples.
  const Case cases[] = {
      {"50 s and 30 s pass the test, the 10 s one does not",
       {{0.0, 10.0}, {10.0, 60.0}, {60.0, 90.0}},
       {{160000, 960000}, {960000, 1440000}}},
      {"a negative start reads from sample 0, an end past the window stops at its end",
       {{-1.0, 0.5}, {99.5, 120.0}},
       {{1592000, 1600000}, {0, 8000}}},
      {"equal lengths keep their order",
       {{2.0, 3.0}, {1.0, 2.0}},
       {{32000, 48000}, {16000, 32000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowSpeaker w{0, 0, c.segments};
    std::vector<float> expected;
    for (auto [a, b] : c.ranges)
      expected.insert(expected.end(), window.begin() + a, window.begin() + b);
    EXPECT_EQ(gather_voice_print_audio(window, w), expected);
  }
}

TEST(VoicePrint, SumsFromNegativeZeroAndLeavesZerosAlone) {
  // Adding to -0.0 leaves any number unchanged, whereas a sum begun at +0.0 would lose the sign;
  // with no pairs to add, the starting value itself comes back.
  EXPECT_TRUE(std::signbit(voice_print_similarity({}, std::vector<float>{1.0f})));
  // The sum stops at the shorter print: 1 × 4 + 2 × 5 = 14, and the 3 is ignored.
  EXPECT_FLOAT_EQ(voice_print_similarity(std::vector<float>{1, 2, 3}, std::vector<float>{4, 5}),
                  14.0f);
  std::vector<float> zeros = {0.0f, 0.0f};
  // A zero vector has length 0, and dividing by it would turn the print into NaN.
  normalise_voice_print(zeros);
  EXPECT_EQ(zeros, (std::vector<float>{0.0f, 0.0f}));
  std::vector<float> v = {3.0f, 4.0f};
  normalise_voice_print(v);
  EXPECT_EQ(v, (std::vector<float>{0.6f, 0.8f}));
}

TEST(SpeakerTurns, SortedByStartKeepingTheOrderOfEqualStarts) {
  std::vector<SpeakerTurn> turns = {{5, 6, 0}, {1, 2, 1}, {5, 7, 2}, {1, 3, 3}};
  // Needs a stable sort: the two turns that start at 5 must stay in their input order, speaker 0
  // before speaker 2.
  sort_turns(turns);
  const std::vector<SpeakerTurn> expected = {{1, 2, 1}, {1, 3, 3}, {5, 6, 0}, {5, 7, 2}};
  EXPECT_EQ(turns, expected);
}

}  // namespace
}  // namespace talmora::archivo
