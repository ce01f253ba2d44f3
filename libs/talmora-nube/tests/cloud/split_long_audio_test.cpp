#include "talmora/nube/cloud/split_long_audio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace talmora::nube {
namespace {

std::vector<std::size_t> sizes(const std::vector<std::vector<float>>& pieces) {
  std::vector<std::size_t> out;
  for (const auto& p : pieces) out.push_back(p.size());
  return out;
}

// Loud audio (all windows equally loud) with silent tenths of a second at `quiet`.
std::vector<float> loud_with_quiet(std::size_t n, std::vector<std::size_t> quiet) {
  std::vector<float> audio(n, 0.25f);
  for (std::size_t at : quiet)
    std::fill_n(audio.begin() + static_cast<std::ptrdiff_t>(at), 1600, 0.0f);
  return audio;
}

TEST(SplitLongAudio, CutsInTheQuietestTenthOfTheLastThirtySeconds) {
  struct Case {
    const char* name;
    std::vector<float> audio;
    std::vector<std::size_t> expected;
  } cases[] = {
      {"empty", {}, {}},
      {"100 s", loud_with_quiet(1'600'000, {}), {1'600'000}},
      {"exactly 120 s", loud_with_quiet(1'920'000, {}), {1'920'000}},
      // Equal energy everywhere: the earliest window, at 90 s, wins.
      {"120 s and one sample", loud_with_quiet(1'920'001, {}), {1'440'800, 479'201}},
      // 250 s, quiet at 100 s and then at 100.05 + 90 + 0.7 s: three pieces.
      {"250 s",
       loud_with_quiet(4'000'000, {1'600'000, 3'052'000}),
       {1'600'800, 1'452'000, 947'200}},
      // A quiet window before the searched part does not count; the last one does.
      {"quiet only at the end of the span",
       loud_with_quiet(2'000'000, {1'000'000, 1'918'400}),
       {1'919'200, 80'800}},
  };
  for (const Case& c : cases) {
    auto pieces = split_long_audio(c.audio);
    EXPECT_EQ(sizes(pieces), c.expected) << c.name;
    std::vector<float> joined;
    for (const auto& p : pieces) joined.insert(joined.end(), p.begin(), p.end());
    EXPECT_EQ(joined, c.audio) << c.name;
  }
}

TEST(SplitLongAudio, AWindowWithNaNIsNeverTheQuietest) {
  std::vector<float> audio = loud_with_quiet(2'000'000, {1'504'000});
  audio[1'440'000] = std::numeric_limits<float>::quiet_NaN();
  auto pieces = split_long_audio(audio);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].size(), 1'504'800u);
}

}  // namespace
}  // namespace talmora::nube
