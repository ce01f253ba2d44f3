/*
 * Exercises atomic file replacement, reading and folder creation on a real scratch folder that the
 * fixture empties before each test and deletes afterwards. Failures are provoked through hooks
 * passed to the write, which stop it after some bytes or just before the rename. The tests then
 * look at what a reader would find: the old content whole, and no stray temporary beside it.
 */
#include "talmora/base/file_io.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

namespace talmora::base {
namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name keeps the folders of different tests apart. Without shuffling the seed is 0,
    // so a later run gets the same path, and whatever a killed run left there has to go first.
    dir_ = fs::temp_directory_path() /
           ("talmora-fileio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::size_t file_count() const {
    // Hidden entries count too, so a leftover dot-file temporary raises the figure.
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
  // Three of the fifteen bytes of the new content fit before the write fails.
  full.fail_after_bytes = 3;
  auto st = write_file_atomic(p, "nuevo contenido", full);
  ASSERT_FALSE(st);
  EXPECT_FALSE(st.error().message.empty());
  EXPECT_EQ(read_file(p), "viejo");
  EXPECT_EQ(file_count(), 1u);
}

TEST_F(FileIo, ACrashWhileWritingLeavesNoTemporaryBehind) {
  fs::path p = dir_ / "settings.json";
  ASSERT_TRUE(write_file_atomic(p, "viejo"));
  // The program dies once the new content is complete but not yet in place.
  EXPECT_EXIT(
      {
        AtomicWriteHooks crash;
        crash.before_rename = []() -> bool { std::_Exit(9); };
        (void)write_file_atomic(p, std::string(1 << 20, 'x'), crash);
      },
      ::testing::ExitedWithCode(9), "");
  // EXPECT_EXIT ran the write in a child process, so only the child died. _Exit runs no
  // destructors, so no cleanup on the way out can account for the missing temporary.
  EXPECT_EQ(read_file(p), "viejo");
  EXPECT_EQ(file_count(), 1u);
}

TEST_F(FileIo, TemporariesLeftByEarlierCrashesGoAtTheNextWriteOfTheFile) {
  const auto now = fs::file_time_type::clock::now();
  auto leave = [&](const std::string& name, std::chrono::seconds age) {
    std::ofstream(dir_ / name) << "resto";
    fs::last_write_time(dir_ / name, now - age);
  };
  // The two old leftovers of a.json go, at 120 and 3600 seconds, while the one aged 5 seconds
  // stays: the age limit lies somewhere between 5 and 120 seconds.
  leave(".a.json.0123456789abcdef.tmp", std::chrono::seconds(120));
  leave(".a.json.7.tmp", std::chrono::seconds(3600));
  leave(".a.json.fe.tmp", std::chrono::seconds(5));       // maybe a write under way
  leave(".b.json.1f.tmp", std::chrono::seconds(120));     // another file's
  leave(".a.json.notes.tmp", std::chrono::seconds(120));  // not a name we make
  ASSERT_TRUE(write_file_atomic(dir_ / "a.json", "nuevo"));
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"a.json", ".a.json.fe.tmp", ".b.json.1f.tmp",
                                          ".a.json.notes.tmp"}));
}

TEST_F(FileIo, AReplacedFileKeepsItsModeAndANewOneGetsTheGivenMode) {
  auto mode = [](const fs::path& p) {
    return static_cast<unsigned>(fs::status(p).permissions() & fs::perms::mask);
  };
  // Fixes the umask so the last case has one right answer: 0666 without the 022 bits is 0644.
  mode_t old_mask = ::umask(022);
  struct Case {
    std::string name;
    std::optional<unsigned> before;  // nothing: no file yet
    mode_t new_file_mode;
    unsigned after;
  };
  // The first two rows ask for a mode other than the file's own, to show that the existing mode
  // wins.
  const std::vector<Case> cases = {
      {"private.json", 0600, 0644, 0600},
      {"shared.json", 0640, 0600, 0640},
      {"nuevo-privado.json", std::nullopt, kPrivateFileMode, 0600},
      {"nuevo.json", std::nullopt, 0666, 0644},
  };
  for (const auto& c : cases) {
    fs::path p = dir_ / c.name;
    if (c.before) {
      std::ofstream(p) << "viejo";
      fs::permissions(p, static_cast<fs::perms>(*c.before), fs::perm_options::replace);
    }
    ASSERT_TRUE(write_file_atomic(p, "nuevo", {}, c.new_file_mode)) << c.name;
    EXPECT_EQ(mode(p), c.after) << c.name;
  }
  ::umask(old_mask);
}

TEST_F(FileIo, CreatesMissingFoldersWithTheModeAndLeavesOthersAsTheyAre) {
  fs::create_directories(dir_ / "existe");
  fs::permissions(dir_ / "existe", static_cast<fs::perms>(0755), fs::perm_options::replace);
  fs::path deep = dir_ / "existe" / "datos" / "cuentas" / "0011223344556677";
  ASSERT_TRUE(create_folders(deep, kPrivateFolderMode));
  auto mode = [](const fs::path& p) {
    return static_cast<unsigned>(fs::status(p).permissions() & fs::perms::mask);
  };
  EXPECT_EQ(mode(dir_ / "existe"), 0755u);
  // Climbs from the deepest folder through cuentas and datos, since each created level needs the
  // mode, not just the last.
  for (fs::path p = deep; p != dir_ / "existe"; p = p.parent_path()) EXPECT_EQ(mode(p), 0700u) << p;
  EXPECT_TRUE(create_folders(deep, kPrivateFolderMode));  // already there
  std::ofstream(dir_ / "archivo") << "x";
  // A plain file in the way is an error both as the target itself and as a parent of it.
  EXPECT_FALSE(create_folders(dir_ / "archivo", kPrivateFolderMode));
  EXPECT_FALSE(create_folders(dir_ / "archivo" / "debajo", kPrivateFolderMode));
}

TEST_F(FileIo, MissingFolderAndMissingFileFail) {
  EXPECT_FALSE(write_file_atomic(dir_ / "no" / "x", "a"));
  EXPECT_FALSE(read_file(dir_ / "nada"));
  // On Linux a folder can be opened for reading and only the read fails, so a successful open
  // proves nothing.
  EXPECT_FALSE(read_file(dir_));
}

}  // namespace
}  // namespace talmora::base
