#include "talmora/base/huge_pages.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace talmora::base {
namespace {

// The hint never changes what a buffer holds, whether it spans huge pages or lies inside one.
TEST(HugePages, BuffersKeepTheirContents) {
  for (std::size_t size : {std::size_t{100}, std::size_t{5} << 20}) {
    std::vector<unsigned char> buffer(size);
    for (std::size_t i = 0; i < size; ++i) buffer[i] = static_cast<unsigned char>(i * 13 % 251);
    const std::vector<unsigned char> before = buffer;
    prefer_huge_pages(buffer.data() + 1, size - 1);
    EXPECT_EQ(buffer, before);
    buffer.back() = 7;
    EXPECT_EQ(buffer.back(), 7);
  }
}

}  // namespace
}  // namespace talmora::base
