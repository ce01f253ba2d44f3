/*
 * Builds small throwaway folder trees and checks where the LanguageTool search finds Java and the
 * server jar in them. Each row of a table gives the files, the permissions and the search inputs;
 * the fixture makes a temporary root, and the parameterised test lays out the tree below it, fills
 * a SidecarSearch and compares the answer. The files hold a placeholder, so the rows judge places
 * and permissions, not contents. Two plain tests at the end cover the helpers for subfolder lookup
 * and for lists without repeats.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "talmora/desktop/languagetool/languagetool.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;

// Rows are filled by position, so the order of the fields matters. An empty optional leaves that
// search input unset, which is not the same as naming a folder that does not exist. An empty
// expected means the search must find nothing.
struct LocateCase {
  const char* name;
  std::vector<std::string> files;  // relative to a fresh private folder
  // Paths that need an exact mode, such as {"app", 0777}; they must exist by the time the modes
  // are applied, so they name folders implied by files.
  std::vector<std::pair<std::string, ::mode_t>> modes;
  std::optional<std::string> component;  // the ready component folder
  std::optional<std::string> env;        // TALMORA_SIDECARS
  std::optional<std::string> program;    // the program file
  // An entry of "" joins to the temporary root itself, which makes the whole tree count as the
  // installation.
  std::vector<std::string> install_roots;
  std::optional<std::pair<std::string, std::string>> expected;  // java, server_dir
};

// GoogleTest finds this through the namespace of LocateCase and prints the row's name in failures
// instead of its raw bytes.
void PrintTo(const LocateCase& c, std::ostream* os) {
  *os << c.name;
}

class Locate : public testing::TestWithParam<LocateCase> {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters in place, so it needs a mutable
    // string, and the root is read from it only afterwards.
    std::string tmpl = (fs::temp_directory_path() / "lt-locate-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    // Deleting a tree needs write and search permission on its folders. The modes in the table
    // leave those to the owner, so this matters once a row takes them away.
    for (const auto& [path, mode] : GetParam().modes) ::chmod((root_ / path).c_str(), 0700);
    fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_P(Locate, FindsJavaAndTheServerFolder) {
  const LocateCase& c = GetParam();
  for (const std::string& file : c.files) {
    // An ofstream does not create missing folders, so the parents come first.
    fs::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file) << "x";
  }
  // Set after the files are written, so that a restrictive mode cannot hinder building the tree.
  // chmod also ignores the umask, which gives exactly the bits in the row.
  for (const auto& [path, mode] : c.modes) ASSERT_EQ(::chmod((root_ / path).c_str(), mode), 0);
  SidecarSearch search;
  if (c.env) search.sidecars_env = root_ / *c.env;
  if (c.program) search.program_file = root_ / *c.program;
  for (const auto& r : c.install_roots) search.install_roots.push_back(root_ / r);
  std::optional<fs::path> component;
  if (c.component) component = root_ / *c.component;

  auto found = locate_languagetool(component, search);
  if (!c.expected) {
    // GoogleTest evaluates the streamed message only on failure, that is when there is a value, so
    // an empty result is not dereferenced here.
    EXPECT_FALSE(found.has_value()) << found->java;
    return;
  }
  // Must be an ASSERT, since the lines below dereference the result.
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->java, root_ / c.expected->first);
  EXPECT_EQ(found->server_dir, root_ / c.expected->second);
}

// The program lies in app/bin and the sidecars folder beside app, so the search has to climb from
// app/bin through app to the root. Rows sharing this layout change a single condition, such as a
// mode or an installation root, and so show the effect of that condition alone.
const std::vector<std::string> kSidecarsAtTop = {
    "sidecars/jdk/jdk-17/bin/java",
    "sidecars/languagetool/LanguageTool-6.4/languagetool-server.jar",
    "app/bin/norquill",
};
// Java is given as a file, the server as the folder that holds the jar.
const std::pair<std::string, std::string> kFoundAtTop = {"sidecars/jdk/jdk-17/bin/java",
                                                         "sidecars/languagetool/LanguageTool-6.4"};

// A component folder settles the search, then the environment folder, and the climb from the
// program file comes last. With "app" as installation root the climb ends at app and misses the
// sidecars beside it; with "" it reaches them. In WindowsLauncherFirst, b/bin/javaw.exe wins
// although folder a has a plain java. The lambda at the end supplies the test names, which must be
// unique and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Languagetool, Locate,
    testing::Values(
        LocateCase{"Component",
                   {"c/1.0/jre/bin/java", "c/1.0/languagetool/languagetool-server.jar"},
                   {},
                   "c/1.0",
                   {},
                   {},
                   {},
                   std::pair<std::string, std::string>{"c/1.0/jre/bin/java", "c/1.0/languagetool"}},
        // An incomplete component is not made up for by a sidecars folder.
        LocateCase{"ComponentWithoutJava",
                   {"c/1.0/languagetool/languagetool-server.jar", "s/jdk/j/bin/java",
                    "s/languagetool/l/languagetool-server.jar"},
                   {},
                   "c/1.0",
                   "s",
                   {},
                   {},
                   std::nullopt},
        LocateCase{"EnvironmentFolder",
                   {"s/jdk/j/bin/java", "s/languagetool/l/languagetool-server.jar"},
                   {},
                   {},
                   "s",
                   {},
                   {},
                   std::pair<std::string, std::string>{"s/jdk/j/bin/java", "s/languagetool/l"}},
        LocateCase{
            "WindowsLauncherFirst",
            {"s/jdk/a/bin/java", "s/jdk/b/bin/javaw.exe",
             "s/languagetool/l/languagetool-server.jar"},
            {},
            {},
            "s",
            {},
            {},
            std::pair<std::string, std::string>{"s/jdk/b/bin/javaw.exe", "s/languagetool/l"}},
        // The variable wins even when it names nothing usable.
        LocateCase{"EnvironmentWithoutJdk",
                   kSidecarsAtTop,
                   {},
                   {},
                   "empty",
                   "app/bin/norquill",
                   {""},
                   std::nullopt},
        LocateCase{"NoJarFound",
                   {"s/jdk/j/bin/java", "s/languagetool/l/other.jar"},
                   {},
                   {},
                   "s",
                   {},
                   {},
                   std::nullopt},
        LocateCase{"SidecarsTwoLevelsUp",
                   kSidecarsAtTop,
                   {},
                   {},
                   {},
                   "app/bin/norquill",
                   {""},
                   kFoundAtTop},
        // Never through a folder others can write, nor above the installation folder.
        LocateCase{"FolderOthersCanWrite",
                   kSidecarsAtTop,
                   {{"app", 0777}},
                   {},
                   {},
                   "app/bin/norquill",
                   {""},
                   std::nullopt},
        LocateCase{"SidecarsOthersCanWrite",
                   kSidecarsAtTop,
                   {{"sidecars", 0775}},
                   {},
                   {},
                   "app/bin/norquill",
                   {""},
                   std::nullopt},
        LocateCase{"AboveTheInstallation",
                   kSidecarsAtTop,
                   {},
                   {},
                   {},
                   "app/bin/norquill",
                   {"app"},
                   std::nullopt},
        LocateCase{"OutsideAnyInstallationOnlyItsOwnFolder",
                   kSidecarsAtTop,
                   {},
                   {},
                   {},
                   "app/bin/norquill",
                   {"elsewhere"},
                   std::nullopt},
        LocateCase{"BesideTheProgram",
                   {"app/bin/sidecars/jdk/j/bin/java",
                    "app/bin/sidecars/languagetool/l/languagetool-server.jar", "app/bin/norquill"},
                   {},
                   {},
                   {},
                   "app/bin/norquill",
                   {"elsewhere"},
                   std::pair<std::string, std::string>{"app/bin/sidecars/jdk/j/bin/java",
                                                       "app/bin/sidecars/languagetool/l"}},
        LocateCase{"NoProgramFile", kSidecarsAtTop, {}, {}, {}, {}, {""}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Languagetool, FindInSubfoldersWantsAFile) {
  std::string tmpl = (fs::temp_directory_path() / "lt-find-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  fs::create_directories(dir / "a" / "bin" / "java");  // a folder named like the file
  // A plain file among the subfolders: looking for bin/java beneath it has to count as not found
  // and not as an error.
  std::ofstream(dir / "bin") << "a file entry has nothing below it";
  EXPECT_EQ(find_in_subfolders(dir, "bin/java"), std::nullopt);
  fs::create_directories(dir / "b" / "bin");
  std::ofstream(dir / "b" / "bin" / "java") << "x";
  // The answer is the subfolder that contains the relative path, not the file itself.
  EXPECT_EQ(find_in_subfolders(dir, "bin/java"), dir / "b");
  EXPECT_EQ(find_in_subfolders(dir / "missing", "bin/java"), std::nullopt);
  fs::remove_all(dir);
}

// The repeated "LT" is dropped, while "lt" differs in its bytes and goes to the end.
TEST(Languagetool, PushIfAbsentComparesBytes) {
  std::vector<std::string> labels = {"LT"};
  push_if_absent(labels, "LT");
  push_if_absent(labels, "lt");
  EXPECT_EQ(labels, (std::vector<std::string>{"LT", "lt"}));
}

}  // namespace
}  // namespace talmora::desktop
