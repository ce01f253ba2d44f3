/*
 * Checks that release_resident_pages never changes what a text reads as, both for constant data of
 * the program and for heap memory.
 */
#include "talmora/base/resident_pages.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace talmora::base {
namespace {

// 20603 bytes: five pages of 4096 and a partial sixth.
constexpr std::size_t kTextSize = 5 * 4096 + 123;

constexpr std::array<char, kTextSize> make_text() {
  std::array<char, kTextSize> text{};
  for (std::size_t i = 0; i < kTextSize; ++i)
    text[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
  return text;
}

constexpr std::array<char, kTextSize> kProgramText = make_text();

TEST(ResidentPages, ReleasedTextsReadTheSameAfterwards) {
  const std::string_view program(kProgramText.data(), kProgramText.size());
  std::vector<char> heap(kTextSize);
  // 4096 is no multiple of 251, so the second page starts at 80, not 0, and swapped pages would
  // differ.
  for (std::size_t i = 0; i < kTextSize; ++i) heap[i] = static_cast<char>(i % 251);
  const std::string_view written(heap.data(), heap.size());
  // Real copies: a second view would only compare the memory with itself.
  const std::string program_before(program);
  const std::string written_before(written);

  // Whole pages, a text smaller than a page, an empty one, and an offset start.
  for (std::string_view text :
       {program, written, program.substr(10, 100), program.substr(0, 0), written.substr(4097)}) {
    release_resident_pages(text);
  }
  EXPECT_EQ(program, program_before);
  EXPECT_EQ(written, written_before);
}

}  // namespace
}  // namespace talmora::base
