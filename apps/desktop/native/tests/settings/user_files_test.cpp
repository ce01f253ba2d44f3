/*
 * Checks the files each user has under cuentas, in a folder named by account_key: how the folder
 * is named, created and seeded, how the dictionary and the templates are read and cleaned, and how
 * saves succeed or fail. Tests choose the account through user_ and compare loaded lists with the
 * bytes on disk. Loads and saves fail differently: a file that can't be read as valid gives an
 * empty list, while a refused save returns an error with a message. Order matters for seeding,
 * because create_user_folder fills just a folder that it makes itself; one already made by a save
 * is left as it is.
 */
#include "talmora/desktop/settings/user_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "talmora/base/json.hpp"
#include "talmora/desktop/settings/settings.hpp"
#include "talmora/desktop/settings/user_records.hpp"
#include "temp_app.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using test_support::TempAppTest;
using text::Template;
using text::UserEntry;

TEST(AccountKey, FirstEightDigestBytesOfTheNormalisedIdentifier) {
  // Expected digits computed apart: printf 'cuenta:<id>' | sha256sum | cut -c1-16
  struct Case {
    const char* identifier;
    const char* key;
  };
  const std::vector<Case> cases = {
      {"ana@example.com", "2f8e1a10eeacd8bd"},
      {"  Ana@Example.COM\t\n", "2f8e1a10eeacd8bd"},
      {"user1", "09b348bb9aecec86"},  // leading zero of the first byte kept
      {"\u00a0ÁLVARO.Pérez@Clinica.CO\u2003", "fc3327a3913db0b3"},
      {"İNES", "65eeaf1768c49937"},  // full lower-casing: i and a combining dot
  };
  for (const Case& c : cases) EXPECT_EQ(account_key(c.identifier), c.key) << c.identifier;
}

// Builds the expected paths from data_, so they don't follow a test that points
// app_.paths.data_dir elsewhere.
class UserFilesTest : public TempAppTest {
 protected:
  fs::path folder_of(const std::string& user) const {
    return data_ / "cuentas" / account_key(user);
  }
  // Needs user_ to be set, and moves to another account as soon as user_ changes.
  fs::path folder() const { return folder_of(*user_); }
};

TEST_F(UserFilesTest, AccountFolderNeedsUserAndDataFolderAndCreatesNothing) {
  EXPECT_FALSE(account_folder(app_));
  user_ = " USER1 ";
  // The key is spelled out here instead of computed: " USER1 " normalises to user1, whose digits
  // the test above fixes.
  EXPECT_EQ(account_folder(app_), data_ / "cuentas" / "09b348bb9aecec86");
  // Asking for the path must not create it, since the mere existence of the folder later decides
  // whether a user is seeded.
  EXPECT_FALSE(fs::exists(data_));
  app_.paths.data_dir.reset();
  EXPECT_FALSE(account_folder(app_));
}

class CreateUserFolderTest : public UserFilesTest {
 protected:
  // The state before any account exists: global settings that differ from the defaults, so that
  // seeded values can be traced to them, and a dictionary and templates at the top level for the
  // first user to take over.
  void SetUp() override {
    UserFilesTest::SetUp();
    Settings global;
    global.specialty = Specialty::kLaw;
    global.onboarded = true;
    // No user is set yet, so this writes settings.json alone and cuentas stays absent. The next
    // user is therefore still the first.
    save_settings(global, app_);
    put(data_ / "diccionario.json", R"([{"spoken": "ekg", "written": "ECG"}])");
    put(data_ / "plantillas.json", R"([{"name": "alta", "text": "Paciente de alta."}])");
  }
  // Gives nothing when the file is absent, which the tests use to tell "not seeded" from "seeded
  // with false".
  std::optional<std::string> preferences(const std::string& user) const {
    return get(folder_of(user) / "preferencias.json");
  }
  static constexpr char kLawOnboarded[] =
      "{\n  \"specialty\": \"derecho\",\n  \"onboarded\": true\n}";
  static constexpr char kLawNotOnboarded[] =
      "{\n  \"specialty\": \"derecho\",\n  \"onboarded\": false\n}";
};

// Ana's folder is the first under cuentas: she inherits onboarded, and the two top-level files are
// moved, not copied, into it. Beto comes second, so he gets the global specialty but has to go
// through onboarding himself, and his lists are empty.
TEST_F(CreateUserFolderTest, FirstUserReceivesCarriedOverFilesLaterUsersStartEmpty) {
  user_ = "ana";
  create_user_folder(app_);
  EXPECT_EQ(preferences("ana"), kLawOnboarded);
  EXPECT_FALSE(fs::exists(data_ / "diccionario.json"));
  EXPECT_FALSE(fs::exists(data_ / "plantillas.json"));
  EXPECT_EQ(load_user_dictionary(app_), (std::vector<UserEntry>{{"ekg", "ECG"}}));
  EXPECT_EQ(load_templates(app_), (std::vector<Template>{{"alta", "Paciente de alta."}}));

  // never seeded again
  fs::remove(folder() / "preferencias.json");
  // The folder still exists, and that alone decides: the deleted preferences are not made again.
  create_user_folder(app_);
  EXPECT_FALSE(preferences("ana"));

  user_ = "beto";
  create_user_folder(app_);
  EXPECT_EQ(preferences("beto"), kLawNotOnboarded);
  EXPECT_TRUE(load_user_dictionary(app_).empty());
  EXPECT_TRUE(load_templates(app_).empty());
}

// Being first means that cuentas has no entry at all; even a plain file counts. The top-level
// files then stay where they are, and ana starts with an empty dictionary.
TEST_F(CreateUserFolderTest, StrayEntryInCuentasMeansNotFirst) {
  put(data_ / "cuentas" / "nota.txt", "x");
  user_ = "ana";
  create_user_folder(app_);
  EXPECT_EQ(preferences("ana"), kLawNotOnboarded);
  EXPECT_TRUE(fs::exists(data_ / "diccionario.json"));
  EXPECT_TRUE(load_user_dictionary(app_).empty());
}

// The save has to create the folder in order to write into it. create_user_folder then finds it
// present and neither seeds preferences nor moves the dictionary, so the templates just saved
// can't be replaced by the top-level ones.
TEST_F(CreateUserFolderTest, FolderMadeByASaveIsNeverSeeded) {
  user_ = "ana";
  ASSERT_TRUE(save_templates_file(app_, {{"nota", "texto"}}));
  create_user_folder(app_);
  EXPECT_FALSE(preferences("ana"));
  EXPECT_TRUE(fs::exists(data_ / "diccionario.json"));
  EXPECT_EQ(load_templates(app_), (std::vector<Template>{{"nota", "texto"}}));
}

// A missing plantillas.json is passed over without leaving an empty one in the user's folder, and
// a neighbour whose name merely starts with diccionario.json doesn't disturb the move.
TEST_F(CreateUserFolderTest, OnlyExistingTopLevelFilesMove) {
  fs::remove(data_ / "plantillas.json");
  fs::create_directories(data_ / "diccionario.json.d");
  user_ = "ana";
  create_user_folder(app_);
  EXPECT_EQ(load_user_dictionary(app_), (std::vector<UserEntry>{{"ekg", "ECG"}}));
  EXPECT_FALSE(fs::exists(folder() / "plantillas.json"));
}

// Without a user the top-level files must stay in place, ready for whoever turns out to be first.
TEST_F(CreateUserFolderTest, NoUserDoesNothing) {
  create_user_folder(app_);
  EXPECT_FALSE(fs::exists(data_ / "cuentas"));
  EXPECT_TRUE(fs::exists(data_ / "diccionario.json"));
}

struct LoadCase {
  const char* label;
  std::string text;
  std::vector<UserEntry> expected;
};

class LoadDictionaryTest : public UserFilesTest, public ::testing::WithParamInterface<LoadCase> {};

// One bad element empties the whole list: the row "without written" has a valid first entry and
// still gives nothing. A valid list is cleaned in memory, and the file keeps its own bytes until
// the next save.
TEST_P(LoadDictionaryTest, ReadsStrictlyAndCleans) {
  user_ = "ana";
  put(folder() / "diccionario.json", GetParam().text);
  EXPECT_EQ(load_user_dictionary(app_), GetParam().expected);
  EXPECT_EQ(get(folder() / "diccionario.json"), GetParam().text) << "loading writes nothing back";
}

// `written` is required, while an absent `spoken` reads as "". In "cleaned on load" the blanks of
// "  tac   simple " shrink to "tac simple"; "TAC SIMPLE" then counts as the same spoken form
// whatever its case, so the later entry is dropped and the first one's TAC stays.
const std::vector<LoadCase> kLoadCases = {
    {"empty array", "[]", {}},
    {"without spoken", R"([{"written": "Ecografía"}])", {{"", "Ecografía"}}},
    {"unknown key skipped",
     R"([{"nota": [1], "spoken": "a", "written": "b"}] )"
     "\n",
     {{"a", "b"}}},
    {"cleaned on load",
     R"([{"spoken": "  tac   simple ", "written": "TAC"}, {"spoken": "TAC SIMPLE", "written": "x"}])",
     {{"tac simple", "TAC"}}},
    {"without written", R"([{"spoken": "a", "written": "b"}, {"spoken": "c"}])", {}},
    {"written null", R"([{"spoken": "a", "written": null}])", {}},
    {"spoken as a number", R"([{"spoken": 1, "written": "b"}])", {}},
    {"repeated key", R"([{"spoken": "a", "written": "b", "written": "c"}])", {}},
    {"element not an object", R"([{"spoken": "a", "written": "b"}, "c"])", {}},
    {"object instead of array", R"({"spoken": "a", "written": "b"})", {}},
    {"text after the array", R"([{"spoken": "a", "written": "b"}],)", {}},
    {"torn", "[\n  {\n    \"spoken\": \"a\",\n    \"wri", {}},
    {"not UTF-8", "[{\"written\": \"\xC3\"}]", {}},
};

// Labels become valid test names, so "not UTF-8" runs as not_UTF_8; they must stay distinct after
// that change.
INSTANTIATE_TEST_SUITE_P(Cases, LoadDictionaryTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) {
                           std::string name = info.param.label;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Both keys are required and null doesn't count as a text. An unknown key such as "autor" doesn't
// make the file invalid, but it isn't kept in the Template either, so saving the loaded list
// removes it from disk.
TEST_F(UserFilesTest, TemplatesNeedNameAndTextAndDropUnknownKeysAtNextSave) {
  user_ = "ana";
  const fs::path file = folder() / "plantillas.json";
  for (const char* invalid :
       {R"([{"name": "a"}])", R"([{"text": "a"}])", R"([{"name": "a", "text": null}])"}) {
    put(file, invalid);
    EXPECT_TRUE(load_templates(app_).empty()) << invalid;
  }
  put(file, R"([{"name": "alta", "autor": "x", "text": "Salida."}])");
  auto loaded = load_templates(app_);
  ASSERT_EQ(loaded, (std::vector<Template>{{"alta", "Salida."}}));
  ASSERT_TRUE(save_templates_file(app_, loaded));
  EXPECT_EQ(get(file), "[\n  {\n    \"name\": \"alta\",\n    \"text\": \"Salida.\"\n  }\n]");
}

TEST_F(UserFilesTest, SavesCleanWriteExactBytesAndReturnTheStoredList) {
  user_ = "ana";
  // Three effects of cleaning at once: "  ekg " is trimmed, "EKG" is dropped as a repeat of it,
  // and the tab inside the third text becomes a blank. The returned list is the one stored, so a
  // caller can show it without loading again.
  auto dictionary =
      save_user_dictionary(app_, {{"  ekg ", "ECG"}, {"EKG", "otro"}, {"", "Línea\t\"1\""}});
  ASSERT_TRUE(dictionary);
  const std::vector<UserEntry> stored = {{"ekg", "ECG"}, {"", "Línea \"1\""}};
  EXPECT_EQ(*dictionary, stored);
  EXPECT_EQ(
      get(folder() / "diccionario.json"),
      "[\n  {\n    \"spoken\": \"ekg\",\n    \"written\": \"ECG\"\n  },\n  {\n    \"spoken\": "
      "\"\",\n    \"written\": \"Línea \\\"1\\\"\"\n  }\n]");
  // Loading cleans as well, so this also shows that cleaning an already clean list changes
  // nothing.
  EXPECT_EQ(load_user_dictionary(app_), stored);
  EXPECT_EQ(base::write_json_compact(user_entries_to_json(stored)),
            R"([{"spoken":"ekg","written":"ECG"},{"spoken":"","written":"Línea \"1\""}])");

  // The leading word "Plantilla" is taken off the name and the double blank shrinks, giving "nota
  // de egreso". The second name equals it but for case, so it goes and the first text wins.
  auto templates = save_templates_file(
      app_, {{"Plantilla nota  de egreso", "Texto."}, {"nota de EGRESO", "repetida"}});
  ASSERT_TRUE(templates);
  EXPECT_EQ(*templates, (std::vector<Template>{{"nota de egreso", "Texto."}}));
  EXPECT_EQ(load_templates(app_), *templates);
  EXPECT_EQ(base::write_json_compact(templates_to_json(*templates)),
            R"([{"name":"nota de egreso","text":"Texto."}])");

  // Saving an empty list writes an empty array; the file isn't deleted.
  ASSERT_TRUE(save_user_dictionary(app_, {}));
  EXPECT_EQ(get(folder() / "diccionario.json"), "[]");
}

// The top-level dictionary is no fallback when nobody is signed in: loads give empty lists
// although the file is there. Saves are refused with a text for the user, before any folder is
// made.
TEST_F(UserFilesTest, NoCurrentUser) {
  put(data_ / "diccionario.json", R"([{"written": "a"}])");
  EXPECT_TRUE(load_user_dictionary(app_).empty());
  EXPECT_TRUE(load_templates(app_).empty());
  auto d = save_user_dictionary(app_, {{"", "a"}});
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().message, "Entre con su cuenta para guardar.");
  auto t = save_templates_file(app_, {{"a", "b"}});
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().message, "Entre con su cuenta para guardar.");
  EXPECT_FALSE(fs::exists(data_ / "cuentas"));
}

TEST_F(UserFilesTest, SaveInterruptedBeforeRenameLeavesOldListReadable) {
  user_ = "ana";
  ASSERT_TRUE(save_user_dictionary(app_, {{"", "viejo"}}));
  base::AtomicWriteHooks crash;
  // Returning false stops the write after the new bytes are in the temporary file but before it
  // takes the real name, as a crash at that point would.
  crash.before_rename = [] { return false; };
  // The same indented form that a normal save writes, so the interruption is the one difference.
  std::string replacement = base::write_json_pretty(user_entries_to_json({{"", "nuevo"}}));
  EXPECT_FALSE(write_account_file(app_, "diccionario.json", replacement, crash));
  EXPECT_EQ(load_user_dictionary(app_), (std::vector<UserEntry>{{"", "viejo"}}));
  // the next save goes through despite the temporary file the crash left behind
  ASSERT_TRUE(save_user_dictionary(app_, {{"", "nuevo"}}));
  EXPECT_EQ(load_user_dictionary(app_), (std::vector<UserEntry>{{"", "nuevo"}}));
}

// The folders and files may hold patients' texts: only their owner may read them,
// whatever the umask, and a save never opens up a file that was closed.
TEST_F(UserFilesTest, FoldersAndFilesStayPrivate) {
  // The mask keeps the set-user, set-group and sticky bits too, so one of those would also make
  // the comparisons below fail.
  auto mode = [](const fs::path& p) {
    return static_cast<unsigned>(fs::status(p).permissions() & fs::perms::mask);
  };
  // Under this mask plain creation would usually give 0755 folders and 0644 files, so the 0700 and
  // 0600 expected below must come from the code itself.
  mode_t old_mask = ::umask(022);
  user_ = "ana";
  create_user_folder(app_);
  ASSERT_TRUE(save_user_dictionary(app_, {{"", "paracetamol"}}));
  ASSERT_TRUE(save_templates_file(app_, {{"alta", "Paciente de alta."}}));
  save_settings(Settings{}, app_);
  for (const fs::path& p : {data_, data_ / "cuentas", folder()}) EXPECT_EQ(mode(p), 0700u) << p;
  for (const fs::path& p : {folder() / "diccionario.json", folder() / "plantillas.json",
                            folder() / "preferencias.json", data_ / "settings.json"}) {
    EXPECT_EQ(mode(p), 0600u) << p;
  }

  // A file the user set apart keeps its mode through saves.
  fs::permissions(folder() / "diccionario.json", static_cast<fs::perms>(0640),
                  fs::perm_options::replace);
  // A rename puts a new file in place of the old one, so 0640 survives just if the save carries
  // the old mode over to the replacement.
  ASSERT_TRUE(save_user_dictionary(app_, {{"", "ibuprofeno"}}));
  EXPECT_EQ(mode(folder() / "diccionario.json"), 0640u);
  ::umask(old_mask);
}

TEST_F(UserFilesTest, WriteFailuresReturnTheSystemText) {
  user_ = "ana";
  // Saved while the folder is still writable, so that there is an old list to keep.
  ASSERT_TRUE(save_user_dictionary(app_, {{"", "viejo"}}));
  {
    test_support::WithoutFileCapabilities no_override;
    // Creating or renaming an entry needs write permission on the folder, hence EACCES. Read and
    // search permission remain, which is why the old list still loads afterwards.
    test_support::make_read_only(folder());
    auto r = save_user_dictionary(app_, {{"", "nuevo"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, base::system_error_text(EACCES));
  }
  EXPECT_EQ(load_user_dictionary(app_), (std::vector<UserEntry>{{"", "viejo"}}));

  // the user folder cannot be created under a file named cuentas
  user_ = "beto";
  // A plain file stands where the cuentas folder should be, so making beto's folder beneath it
  // fails with ENOTDIR. The new data folder is separate from the first one, which is still partly
  // read-only.
  put(root_ / "otro" / "cuentas", "x");
  app_.paths.data_dir = root_ / "otro";
  auto blocked = write_account_file(app_, "plantillas.json", "[]");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message, base::system_error_text(ENOTDIR));
}

// Arguments are refused with a message that points at the mismatch, and the test asks for a
// fragment of it rather than the whole wording. Positions count from zero: in the row whose second
// element has the number 2 as `written`, the message must mention index 1.
TEST(UserRecordArguments, RefusedWithADescriptionOfTheMismatch) {
  struct Case {
    const char* json;
    // Chooses the converter: templates_from_json when true, user_entries_from_json when false.
    bool templates;
    const char* mentions;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {R"([{"written": "a", "otro": 1}])", false, ""},
      {R"([{"name": "a", "text": "b"}])", true, ""},
      {R"([{"spoken": "a"}])", false, "`written`"},
      {R"([{"written": "a"}, {"written": 2}])", false, "index 1"},
      {R"([{"name": "a", "name": "b", "text": "c"}])", true, "`name`"},
      {R"({"name": "a", "text": "b"})", true, "array"},
      {R"([["a"]])", false, "object"},
  };
  for (const Case& c : cases) {
    // Parsing has to succeed even for the object with two `name` keys; it is the converter that
    // refuses the repeat.
    base::JsonValue args = base::parse_json(c.json).value();
    // Stays empty when the arguments are accepted, so the two converters, with their different
    // result types, share the checks below.
    std::optional<std::string> message;
    if (c.templates) {
      auto r = templates_from_json(args);
      if (!r) message = r.error().message;
    } else {
      auto r = user_entries_from_json(args);
      if (!r) message = r.error().message;
    }
    if (std::string(c.mentions).empty()) {
      EXPECT_FALSE(message) << c.json << ": " << message.value_or("");
    } else {
      ASSERT_TRUE(message) << c.json;
      EXPECT_NE(message->find(c.mentions), std::string::npos) << *message;
    }
  }
}

}  // namespace
}  // namespace talmora::desktop
