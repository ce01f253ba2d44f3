/*
 * Installs packages into a temporary prefix and checks both the switch to a new version and the
 * refusal of unacceptable packages. Tests on the fixture start with 0.1.0 installed and pass the
 * version they treat as running as the third argument of install_package. Successful installs are
 * judged by the versions folder and the current link. Refused ones are judged by comparing
 * snapshots of the prefix from before and after.
 */
#include "talmora/desktop/actualizacion/package_install.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "package_builder.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using test_support::build_package;
using test_support::PackageEntry;
using test_support::program_package;
using K = PackageEntry::Kind;

// Every path below the folder, with link targets, for "nothing changed" comparisons.
std::set<std::string> tree(const fs::path& root) {
  // A set keeps the entries sorted, so two snapshots compare equal whatever order the directories
  // are read in. Contents and modes are not part of an entry.
  std::set<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string entry = fs::relative(it->path(), root).string();
    if (it->is_symlink()) entry += " -> " + fs::read_symlink(it->path()).string();
    out.insert(entry);
  }
  return out;
}

class PackageInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "norquill-prefix-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer.
    prefix_ = ::mkdtemp(pattern.data());
    ASSERT_TRUE(install_package(program_package("0.1.0"), "0.1.0", "0.0.1", prefix_));
  }
  void TearDown() override { fs::remove_all(prefix_); }
  fs::path prefix_;
};

TEST(InstallationPrefix, IsFoundOnlyInAVersionsLayout) {
  EXPECT_EQ(installation_prefix("/opt/norquill/versions/0.1.0/bin/norquill"),
            fs::path("/opt/norquill"));
  EXPECT_FALSE(installation_prefix("/work/build/debug/apps/desktop/native/norquill"));
  EXPECT_FALSE(installation_prefix("/opt/norquill/current/bin/norquill"));
}

TEST_F(PackageInstallTest, InstallsBesideThePreviousVersionAndSwitchesTheLink) {
  ASSERT_TRUE(install_package(program_package("0.2.0"), "0.2.0", "0.1.0", prefix_));
  EXPECT_EQ(fs::read_symlink(prefix_ / "current"), fs::path("versions/0.2.0"));
  EXPECT_TRUE(fs::exists(prefix_ / "versions/0.1.0/bin/norquill"));
  fs::path program = current_program(prefix_);
  ASSERT_TRUE(fs::exists(program));
  struct stat st {};
  ASSERT_EQ(::stat(program.c_str(), &st), 0);
  // The mask keeps the setuid, setgid and sticky bits too, so equality with 0755 also requires
  // those to be clear.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(fs::read_symlink(prefix_ / "current/lib/libejemplo.so"), "libejemplo.so.1");

  // One step back is kept; the version before it goes.
  ASSERT_TRUE(install_package(program_package("0.3.0"), "0.3.0", "0.2.0", prefix_));
  EXPECT_TRUE(fs::exists(prefix_ / "versions/0.2.0"));
  EXPECT_FALSE(fs::exists(prefix_ / "versions/0.1.0"));
  // Working entries of an installation have names starting with a dot, and none may outlast it.
  // The iterator itself skips . and .., so those cannot trip the check.
  for (const auto& item : fs::directory_iterator(prefix_)) {
    EXPECT_FALSE(item.path().filename().string().starts_with(".")) << item.path();
  }
}

TEST_F(PackageInstallTest, HostilePackagesChangeNothing) {
  // Three links up from the unpacking folder is the prefix's parent.
  const std::string outside_name = "norquill-fuera-" + std::to_string(::getpid());
  // In the folder case lib/a leads to the unpacking folder, lib/b from there to the prefix and
  // lib/c to the prefix's parent, so a folder made under lib/c would land here. The process id
  // keeps parallel runs apart.
  const fs::path outside = prefix_.parent_path() / outside_name;
  struct Case {
    const char* name;
    std::string package;
    // Matches the package's VERSION in the rollback case (0.0.5 in both), so only the comparison
    // with the running 0.1.0 can refuse it.
    std::string announced;
  };
  // In "write through a link" d points at its own folder and stays inside, yet d/y is refused: a
  // file entry may not pass through a link at all.
  const Case cases[] = {
      {"climbs out", build_package({{K::kFile, "VERSION", "0.2.0"}, {K::kFile, "../x", "x"}}),
       "0.2.0"},
      {"climbs out inside",
       build_package({{K::kFile, "VERSION", "0.2.0"}, {K::kFile, "bin/../../x", "x"}}), "0.2.0"},
      {"absolute", build_package({{K::kFile, "VERSION", "0.2.0"}, {K::kFile, "/etc/x", "x"}}),
       "0.2.0"},
      {"link leading outside",
       build_package({{K::kFile, "VERSION", "0.2.0"}, {K::kLink, "lib/x", "../../../etc"}}),
       "0.2.0"},
      {"absolute link", build_package({{K::kFile, "VERSION", "0.2.0"}, {K::kLink, "x", "/etc"}}),
       "0.2.0"},
      {"write through a link",
       build_package(
           {{K::kFile, "VERSION", "0.2.0"}, {K::kLink, "d", "."}, {K::kFile, "d/y", "y"}}),
       "0.2.0"},
      {"hard link", build_package({{K::kFile, "VERSION", "0.2.0"}, {K::kHardLink, "y", "VERSION"}}),
       "0.2.0"},
      // Each link of a chain climbs no further than its own depth, together they leave.
      {"chain of links climbing out",
       build_package({{K::kFile, "VERSION", "0.2.0"},
                      {K::kLink, "lib/arriba", ".."},
                      {K::kLink, "lib/fuera", "arriba/../.."}}),
       "0.2.0"},
      {"folder made through a chain of links",
       build_package({{K::kFile, "VERSION", "0.2.0"},
                      {K::kLink, "lib/a", ".."},
                      {K::kLink, "lib/b", "a/.."},
                      {K::kLink, "lib/c", "b/.."},
                      {K::kFile, "lib/c/" + outside_name + "/x", "x"}}),
       "0.2.0"},
      {"version other than announced", program_package("0.2.0"), "0.3.0"},
      {"rollback to an older signed package", program_package("0.0.5"), "0.0.5"},
      {"same version again", program_package("0.1.0"), "0.1.0"},
      {"no version file", build_package({{K::kFile, "bin/norquill", "x", 0755}}), "0.2.0"},
      {"not an archive", "esto no es un paquete", "0.2.0"},
  };
  // Taken once, before the loop: something left by one case also shows up as a difference in the
  // cases after it.
  auto before = tree(prefix_);
  for (const auto& c : cases) {
    auto result = install_package(c.package, c.announced, "0.1.0", prefix_);
    EXPECT_FALSE(result) << c.name;
    EXPECT_EQ(tree(prefix_), before) << c.name;
  }
  EXPECT_FALSE(fs::exists("/tmp/x") && fs::is_symlink("/tmp/x"));
  // The snapshots see only what is below the prefix, so its parent needs a separate look.
  EXPECT_FALSE(fs::exists(outside)) << "a folder was made outside the prefix";
  fs::remove_all(outside);
}

}  // namespace
}  // namespace talmora::desktop
