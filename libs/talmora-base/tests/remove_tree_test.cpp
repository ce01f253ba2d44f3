/*
 * Runs remove_tree against real folders and looks at what is left on disk. Each test builds a tree
 * in a scratch folder of its own, with a second folder beside it that the tree reaches only by
 * symbolic links. A link that was followed instead of removed would therefore show as a missing
 * keep file.
 */
#include "talmora/base/remove_tree.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace talmora::base {
namespace {

namespace fs = std::filesystem;

class RemoveTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    root_ = fs::temp_directory_path() /
            ("remove-tree-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that ended before TearDown may have left this very folder
    // behind.
    fs::remove_all(root_);
    fs::create_directories(root_);
    // Something that must survive: reachable only through links.
    outside_ = root_ / "outside";
    fs::create_directories(outside_ / "inner");
    touch(outside_ / "keep.txt");
    touch(outside_ / "inner" / "keep2.txt");
  }
  void TearDown() override { fs::remove_all(root_); }

  static void touch(const fs::path& p) { std::ofstream(p) << "x"; }

  fs::path root_;
  fs::path outside_;
};

TEST_F(RemoveTreeTest, DeletesAFolderWithNestedContents) {
  fs::path tree = root_ / "tree";
  fs::create_directories(tree / "a" / "b" / "c");
  fs::create_directories(tree / "empty");
  touch(tree / "top.bin");
  touch(tree / "a" / "b" / "c" / "deep.bin");
  ASSERT_TRUE(remove_tree(tree).ok());
  // symlink_status looks at the entry itself, whereas exists on the path follows links and would
  // report a dangling one as absent.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
}

TEST_F(RemoveTreeTest, RemovesLinksWithoutFollowingThem) {
  fs::path tree = root_ / "tree";
  fs::create_directories(tree / "sub");
  fs::create_directory_symlink(outside_, tree / "dir-link");
  fs::create_directory_symlink(outside_, tree / "sub" / "nested-link");
  fs::create_symlink(outside_ / "keep.txt", tree / "file-link");
  fs::create_symlink(root_ / "nowhere", tree / "dangling");
  ASSERT_TRUE(remove_tree(tree).ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
  EXPECT_TRUE(fs::exists(outside_ / "inner" / "keep2.txt"));
}

TEST_F(RemoveTreeTest, ALinkGivenAsTheTreeIsRemovedItself) {
  fs::path link = root_ / "link";
  fs::create_directory_symlink(outside_, link);
  ASSERT_TRUE(remove_tree(link).ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_TRUE(fs::exists(outside_ / "inner" / "keep2.txt"));

  fs::create_directory_symlink(outside_, link);
  // With a trailing slash the system resolves the link, so the path names the outside folder;
  // still only the link may go.
  ASSERT_TRUE(remove_tree(link.string() + "/").ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_TRUE(fs::exists(outside_ / "inner" / "keep2.txt"));
}

TEST_F(RemoveTreeTest, AMissingPathOrAPlainFileIsFine) {
  EXPECT_TRUE(remove_tree(root_ / "missing").ok());
  EXPECT_TRUE(remove_tree(root_ / "missing-parent" / "child").ok());
  touch(root_ / "file");
  EXPECT_TRUE(remove_tree(root_ / "file").ok());
  EXPECT_FALSE(fs::exists(root_ / "file"));
}

}  // namespace
}  // namespace talmora::base
