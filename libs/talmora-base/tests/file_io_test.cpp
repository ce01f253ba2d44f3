#include "talmora/base/file_io.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace talmora::base {
namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("talmora-fileio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::size_t file_count() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }
  fs::path dir_;
};

TEST_F(FileIo, WritesAndReplacesWholeFile) {
  fs::path p = dir_ / "a.json";
  ASSERT_TRUE(write_file_atomic(p, "primero, más largo"));
  ASSERT_TRUE(write_file_atomic(p, "corto"));
  EXPECT_EQ(read_file(p), "corto");
  EXPECT_EQ(file_count(), 1u);
}

TEST_F(FileIo, CrashBeforeRenameLeavesOldFileReadable) {
  fs::path p = dir_ / "diccionario.json";
  ASSERT_TRUE(write_file_atomic(p, "viejo"));
  AtomicWriteHooks crash;
  crash.before_rename = [] { return false; };
  EXPECT_FALSE(write_file_atomic(p, "nuevo contenido", crash));
  EXPECT_EQ(read_file(p), "viejo");
}

TEST_F(FileIo, DiskFullMidWriteLeavesOldFileAndNoTemporary) {
  fs::path p = dir_ / "plantillas.json";
  ASSERT_TRUE(write_file_atomic(p, "viejo"));
  AtomicWriteHooks full;
  full.fail_after_bytes = 3;
  auto st = write_file_atomic(p, "nuevo contenido", full);
  ASSERT_FALSE(st);
  EXPECT_FALSE(st.error().message.empty());
  EXPECT_EQ(read_file(p), "viejo");
  EXPECT_EQ(file_count(), 1u);
}

TEST_F(FileIo, MissingFolderAndMissingFileFail) {
  EXPECT_FALSE(write_file_atomic(dir_ / "no" / "x", "a"));
  EXPECT_FALSE(read_file(dir_ / "nada"));
  EXPECT_FALSE(read_file(dir_));
}

}  // namespace
}  // namespace talmora::base
