/*
 * Checks migrate_earlier_installation on real folders under the temporary directory. Each case
 * lays out an earlier folder beside the data folder, runs the migration with the data folder's
 * path alone, and looks at what arrived. Together the cases fix which files are taken, when
 * nothing is copied, and the permissions of the result.
 */
#include "talmora/desktop/shell/migration.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <set>

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;

// The members are public because the cases' functions reach them through a MigrationTest&, which
// protected access would not allow from a derived test.
class MigrationTest : public ::testing::Test {
 public:
  MigrationTest() {
    root_ =
        fs::temp_directory_path() /
        ("norquill-migration-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left. Only the root is made: the data folder must be
    // missing, since its presence stops the migration.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~MigrationTest() override { fs::remove_all(root_); }

  fs::path data() const { return root_ / "com.norquill.app"; }
  fs::path earlier() const { return root_ / "co.talmora.app"; }
  static void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Gives an empty set both for a missing folder and for an empty one, which is why the cases
  // state separately whether the folder exists.
  std::set<std::string> copied() const {
    std::set<std::string> names;
    if (!fs::is_directory(data())) return names;
    for (const auto& entry : fs::directory_iterator(data())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path root_;
};

TEST_F(MigrationTest, CopiesTheRegularFilesOfTheEarlierFolderIntoANewDataFolder) {
  struct Case {
    const char* name;
    std::function<void(MigrationTest&)> arrange;
    bool data_folder_made;
    std::set<std::string> copied;
  };
  const std::vector<Case> cases = {
      {"all three files",
       [](MigrationTest& t) {
         fs::create_directories(t.earlier());
         // The fourth name is not expected in the result: files are taken by name, not by
         // extension.
         for (auto n : {"settings.json", "diccionario.json", "plantillas.json", "otro.json"}) {
           write(t.earlier() / n, n);
         }
       },
       true,
       {"settings.json", "diccionario.json", "plantillas.json"}},
      {"only the settings",
       [](MigrationTest& t) {
         fs::create_directories(t.earlier());
         write(t.earlier() / "settings.json", "{}");
       },
       true,
       {"settings.json"}},
      {"a folder and a link in place of files",
       [](MigrationTest& t) {
         fs::create_directories(t.earlier() / "settings.json");
         // The link's target lies outside the earlier folder; following the link would bring its
         // contents into the data folder.
         write(t.root_ / "fuera.json", "secreto");
         fs::create_symlink(t.root_ / "fuera.json", t.earlier() / "diccionario.json");
         write(t.earlier() / "plantillas.json", "[]");
       },
       true,
       {"plantillas.json"}},
      {"the data folder exists already, empty",
       [](MigrationTest& t) {
         // Even an empty data folder counts as already set up, so the settings beside it stay
         // where they are.
         fs::create_directories(t.data());
         fs::create_directories(t.earlier());
         write(t.earlier() / "settings.json", "{}");
       },
       true,
       {}},
      {"no earlier folder", [](MigrationTest&) {}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture object, so each needs the folders of the one before removed.
    fs::remove_all(root_);
    fs::create_directories(root_);
    c.arrange(*this);
    migrate_earlier_installation(data());
    EXPECT_EQ(fs::is_directory(data()), c.data_folder_made);
    EXPECT_EQ(copied(), c.copied);
  }
}

TEST_F(MigrationTest, CopiesTheBytesUnchangedIntoFilesOnlyTheirOwnerReads) {
  fs::create_directories(earlier());
  write(earlier() / "settings.json", "{\n  \"specialty\": \"derecho\"\n}");
  write(earlier() / "diccionario.json", "[]");
  // Readable by all at the source, so the 0600 expected below cannot have been carried over from
  // it.
  fs::permissions(earlier() / "diccionario.json", fs::perms(0644));
  // With this mask a plainly created file would typically get 0644 and a folder 0755, so the
  // expected modes must come from the migration itself. The mask belongs to the whole process and
  // is put back before the checks.
  const mode_t umask_before = ::umask(022);
  migrate_earlier_installation(data());
  ::umask(umask_before);
  std::ifstream in(data() / "settings.json", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "{\n  \"specialty\": \"derecho\"\n}");
  EXPECT_EQ(fs::status(data()).permissions(), fs::perms(0700));
  EXPECT_EQ(fs::status(data() / "settings.json").permissions(), fs::perms(0600));
  EXPECT_EQ(fs::status(data() / "diccionario.json").permissions(), fs::perms(0600));
}

}  // namespace
}  // namespace talmora::desktop
