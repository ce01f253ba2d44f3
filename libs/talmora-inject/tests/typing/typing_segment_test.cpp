/*
 * Checks how text is cut into typing segments and how many key events a segment costs. The table
 * cases turn the segment list into one string through show, so a single comparison covers order,
 * kinds and text. The plain tests cover what show leaves out: source offsets and event counts.
 */
#include "talmora/inject/typing/typing_segment.hpp"

#include <gtest/gtest.h>

namespace talmora::inject {
namespace {

// A segment list written compactly: text runs in brackets, keys by name.
std::string show(const std::vector<TypingSegment>& segments) {
  std::string out;
  for (const auto& s : segments) {
    switch (s.kind) {
      case TypingSegment::Kind::kText:
        out += "[" + s.text + "]";
        break;
      case TypingSegment::Kind::kEnter:
        out += "<Enter>";
        break;
      case TypingSegment::Kind::kTab:
        out += "<Tab>";
        break;
    }
  }
  return out;
}

struct SplitCase {
  std::string text;
  std::string segments;
};

class Split : public testing::TestWithParam<SplitCase> {};

TEST_P(Split, CutsWordsWithTheirSpacesAndKeys) {
  EXPECT_EQ(show(split_for_typing(GetParam().text)), GetParam().segments);
}

// A lone CR vanishes without ending the run, while CRLF gives one Enter. The literal with \x01 is
// split because a hex escape would also take in the following b, a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Split,
    testing::Values(SplitCase{"", ""}, SplitCase{"hola mundo", "[hola ][mundo]"},
                    SplitCase{"a   b ", "[a   ][b ]"}, SplitCase{" lejos", "[ ][lejos]"},
                    SplitCase{"uno\r\ndos", "[uno]<Enter>[dos]"},
                    SplitCase{"uno\rdos\r", "[unodos]"},
                    SplitCase{"fin.\n\nSigue", "[fin.]<Enter><Enter>[Sigue]"},
                    SplitCase{"a\tb \n", "[a]<Tab>[b ]<Enter>"},
                    SplitCase{"ñandú 😀 µg", "[ñandú ][😀 ][µg]"},
                    // control characters other than tab, LF and CR are typed as they are
                    SplitCase{"a\x01"
                              "b",
                              "[a\x01"
                              "b]"}));

TEST(Split, SegmentsRememberWhereTheyBeganInTheText) {
  const std::string text = "dí\r\nsí no";
  auto segments = split_for_typing(text);
  // Offsets count UTF-8 bytes, with í taking two: "dí" is 0 to 3, CRLF 3 to 5, "sí " 5 to 9, and
  // "no" starts at 9.
  ASSERT_EQ(segments.size(), 4u);
  EXPECT_EQ(text.substr(segments[1].source, segments[1].source_end - segments[1].source), "\r\n");
  EXPECT_EQ(text.substr(segments[2].source), "sí no");
  EXPECT_EQ(text.substr(segments[3].source), "no");
}

TEST(Split, KeyEventsCountSurrogatePairsAsTwoCharacters) {
  auto segments = split_for_typing("a😀 \n");
  ASSERT_EQ(segments.size(), 2u);
  // A press and a release for each UTF-16 unit: 2 for a, 4 for the emoji, 2 for the space.
  EXPECT_EQ(key_event_count(segments[0]), 2u + 4u + 2u);
  EXPECT_EQ(key_event_count(segments[1]), 2u);
}

}  // namespace
}  // namespace talmora::inject
