#include "talmora/base/memory_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace talmora::base {
namespace {

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every byte comes back, however large or empty the contents, and each file is its own.
TEST(MemoryFile, ReadsBackWhatWasGivenByItsPath) {
  std::string large(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 % 256);
  for (const std::string& bytes : {std::string(), std::string("SET UTF-8\n\0x\n", 13), large}) {
    const auto file = MemoryFile::create("prueba", bytes);
    ASSERT_TRUE(file.ok()) << file.error().message;
    EXPECT_EQ(read_whole(file->path()), bytes);
  }
  const auto first = MemoryFile::create("prueba", "uno");
  const auto second = MemoryFile::create("prueba", "dos");
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first->path(), second->path());
  EXPECT_EQ(read_whole(first->path()), "uno");
}

// Once its owner is gone the name opens nothing of it.
TEST(MemoryFile, IsGoneWithItsOwner) {
  std::string path;
  {
    const auto file = MemoryFile::create("prueba", "efímero");
    ASSERT_TRUE(file.ok());
    path = file->path();
  }
  EXPECT_NE(read_whole(path), "efímero");
}

}  // namespace
}  // namespace talmora::base
