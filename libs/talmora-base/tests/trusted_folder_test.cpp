/*
 * Takes one temporary folder through several permission modes, then tries a missing path, a plain
 * file, a link and the root folder against is_trusted_folder.
 */
#include "talmora/base/trusted_folder.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace talmora::base {
namespace {

namespace fs = std::filesystem;

TEST(TrustedFolder, OnlyFoldersNoOtherUserCanChange) {
  std::string tmpl = (fs::temp_directory_path() / "trusted-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable string.
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  struct Case {
    ::mode_t mode;
    bool trusted;
  };
  // Write permission for the group (0775) or for others (0757) is each enough to refuse, and the
  // sticky bit in 01777 does not make up for it.
  for (const Case& c : {Case{0700, true}, Case{0755, true}, Case{0775, false}, Case{0757, false},
                        Case{01777, false}}) {
    ASSERT_EQ(::chmod(dir.c_str(), c.mode), 0);
    EXPECT_EQ(is_trusted_folder(dir), c.trusted) << std::oct << c.mode;
  }
  ::chmod(dir.c_str(), 0700);
  EXPECT_FALSE(is_trusted_folder(dir / "missing"));
  std::FILE* f = std::fopen((dir / "file").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_FALSE(is_trusted_folder(dir / "file"));
  fs::create_symlink("/tmp", dir / "link");
  EXPECT_FALSE(is_trusted_folder(dir / "link"));  // the folder the link names counts
  EXPECT_TRUE(is_trusted_folder("/"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace talmora::base
