/*
 * Checks how settings are read from and written to settings.json, how a user's preferencias.json
 * is laid over them, and how the list of voice withdrawals is kept. The fixture tests put raw
 * bytes in place or save a Settings, call the function under test, then compare the loaded value,
 * the bytes on disk or both. app_.current_user reads user_ at the moment of the call, so assigning
 * user_ in the middle of a test switches accounts at once. The order matters: a save made while
 * user_ is empty touches settings.json alone, while one made with a user set writes that user's
 * preferences too.
 */
#include "talmora/desktop/settings/settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "talmora/base/json.hpp"
#include "talmora/desktop/settings/user_files.hpp"
#include "temp_app.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using test_support::TempAppTest;

// Differs from the defaults in the specialty alone, so a file holding just that key shows that
// absent keys keep their default values.
Settings law() {
  Settings s;
  s.specialty = Specialty::kLaw;
  return s;
}

// Gives each key of the saved form a value other than its default, so a field lost by the reader
// or the writer shows up as an inequality.
Settings full_settings() {
  Settings s;
  s.advanced_spelling = false;
  s.specialty = Specialty::kLaw;
  s.onboarded = true;
  s.voice_donation = true;
  s.voice_withdraw_accounts = {"ana@x.co", "beto"};
  s.voice_withdraw_pending = true;
  s.voice_withdraw_account = "Carla";
  return s;
}

// One settings.json and what must be read from it. An absent text and an empty one are different
// cases: the first leaves no file, the second a file of zero bytes.
struct FileCase {
  const char* label;
  std::optional<std::string> text;  // nothing: no settings.json
  Settings expected;
};

// Invalid files say advancedSpelling false, so that reading them as the defaults shows.
const std::vector<FileCase> kFileCases = {
    {"missing file", std::nullopt, {}},
    {"empty object", "{}", {}},
    {"only law", R"({"specialty": "derecho"})", law()},
    {"every key, unknown ones skipped, trailing white space",
     "{\"x\": {\"a\": [1, null]}, \"advancedSpelling\": false, \"specialty\": \"derecho\", "
     "\"onboarded\": true, \"voiceDonation\": true, \"voiceWithdrawAccounts\": [\"ana@x.co\", "
     "\"beto\"], \"voiceWithdrawPending\": true, \"voiceWithdrawAccount\": \"Carla\", \"x\": 1}"
     " \t\r\n",
     full_settings()},
    {"key in another case is unknown", R"({"AdvancedSpelling": false})", {}},
    {"specialty with a capital", R"({"advancedSpelling": false, "specialty": "Medicina"})", {}},
    {"specialty with an accent", R"({"advancedSpelling": false, "specialty": "médicina"})", {}},
    {"specialty with blanks", R"({"advancedSpelling": false, "specialty": " derecho"})", {}},
    {"specialty as a number", R"({"advancedSpelling": false, "specialty": 1})", {}},
    {"repeated known key",
     R"({"advancedSpelling": false, "onboarded": true, "onboarded": true})",
     {}},
    {"flag as a string", R"({"advancedSpelling": false, "onboarded": "true"})", {}},
    {"flag as a number", R"({"advancedSpelling": false, "voiceDonation": 1})", {}},
    {"flag as null", R"({"advancedSpelling": false, "onboarded": null})", {}},
    {"list as null", R"({"advancedSpelling": false, "voiceWithdrawAccounts": null})", {}},
    {"list holding a number",
     R"({"advancedSpelling": false, "voiceWithdrawAccounts": ["a", 1]})",
     {}},
    {"list as a string", R"({"advancedSpelling": false, "voiceWithdrawAccounts": "a"})", {}},
    {"account as null", R"({"advancedSpelling": false, "voiceWithdrawAccount": null})", {}},
    {"text after the brace", R"({"advancedSpelling": false} x)", {}},
    {"second object after the first", R"({"advancedSpelling": false}{})", {}},
    {"byte-order mark", "\xEF\xBB\xBF{\"advancedSpelling\": false}", {}},
    {"not UTF-8", "{\"advancedSpelling\": false, \"x\": \"\xFF\"}", {}},
    {"torn by an interrupted write", "{\n  \"advancedSpelling\": false,\n  \"spec", {}},
    {"empty file", "", {}},
    {"array instead of object", "[]", {}},
};

// Each row runs as a test of its own with its own SetUp, so no row sees a file left by another.
class SettingsFileTest : public TempAppTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFileTest, ReadsValidFilesAndInvalidOnesAsDefaults) {
  const FileCase& c = GetParam();
  // For the missing-file row nothing is put, and the data folder itself doesn't exist either,
  // since SetUp creates just the root above it.
  if (c.text) put(data_ / "settings.json", *c.text);
  EXPECT_EQ(load_global_settings(app_), c.expected);
  EXPECT_EQ(load_settings(app_), c.expected);  // no current user: nothing overlaid
}

// Test names may hold only letters, digits and underscores, so labels are rewritten: "only law"
// becomes only_law. Two labels that differ just in punctuation would collide, and duplicate names
// are refused.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsFileTest, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) {
                           std::string name = info.param.label;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Shared paths for tests that go through saves. Expected paths are built from data_, not from
// app_, so they stay put when a test changes app_.paths.data_dir.
class SettingsStoreTest : public TempAppTest {
 protected:
  fs::path settings_path() const { return data_ / "settings.json"; }
  // Dereferences user_, so a current user must be set before the call.
  fs::path preferences_path() const {
    return data_ / "cuentas" / account_key(*user_) / "preferencias.json";
  }
  // Saves a whole Settings, which puts the other fields back to their defaults and replaces the
  // list left by the previous case.
  void put_list(std::vector<std::string> accounts) {
    Settings s;
    s.voice_withdraw_accounts = std::move(accounts);
    save_settings(s, app_);
  }
};

TEST_F(SettingsStoreTest, SavesExactBytes) {
  // The same settings in two forms: `file` is the indented text on disk, `reply` the compact text
  // of settings_to_json. Both fix the key order, and both leave out the two older withdrawal keys
  // when they are unset, as the first case shows.
  struct Case {
    Settings settings;
    std::string file;
    std::string reply;
  };
  Settings escapes;
  escapes.voice_withdraw_accounts = {"a\"b\\c", "tab\there\n\x01\x1f", "ñandú"};
  const std::vector<Case> cases = {
      {{},
       "{\n  \"advancedSpelling\": true,\n  \"specialty\": \"medicina\",\n  \"onboarded\": false,"
       "\n  \"voiceDonation\": false,\n  \"voiceWithdrawAccounts\": []\n}",
       R"({"advancedSpelling":true,"specialty":"medicina","onboarded":false,"voiceDonation":false,"voiceWithdrawAccounts":[]})"},
      {full_settings(),
       "{\n  \"advancedSpelling\": false,\n  \"specialty\": \"derecho\",\n  \"onboarded\": true,"
       "\n  \"voiceDonation\": true,\n  \"voiceWithdrawAccounts\": [\n    \"ana@x.co\",\n    "
       "\"beto\"\n  ],\n  \"voiceWithdrawPending\": true,\n  \"voiceWithdrawAccount\": "
       "\"Carla\"\n}",
       R"({"advancedSpelling":false,"specialty":"derecho","onboarded":true,"voiceDonation":true,"voiceWithdrawAccounts":["ana@x.co","beto"],"voiceWithdrawPending":true,"voiceWithdrawAccount":"Carla"})"},
      {escapes,
       "{\n  \"advancedSpelling\": true,\n  \"specialty\": \"medicina\",\n  \"onboarded\": false,"
       "\n  \"voiceDonation\": false,\n  \"voiceWithdrawAccounts\": [\n    \"a\\\"b\\\\c\",\n    "
       "\"tab\\there\\n\\u0001\\u001f\",\n    \"ñandú\"\n  ]\n}",
       R"({"advancedSpelling":true,"specialty":"medicina","onboarded":false,"voiceDonation":false,"voiceWithdrawAccounts":["a\"b\\c","tab\there\n\u0001\u001f","ñandú"]})"},
  };
  for (const Case& c : cases) {
    fs::remove_all(data_);  // the save creates the missing data folder
    save_settings(c.settings, app_);
    EXPECT_EQ(get(settings_path()), c.file);
    EXPECT_EQ(base::write_json_compact(settings_to_json(c.settings)), c.reply);
    // Reading the file back closes the circle: escapes must decode to the same strings, and the
    // keys left out must come back as defaults.
    EXPECT_EQ(load_global_settings(app_), c.settings);
  }
}

// Loading skips "tema", so the Settings has nowhere to carry it and the save writes just the known
// keys. The keys the file lacked appear with their default values.
TEST_F(SettingsStoreTest, UnknownKeyIsDroppedAtNextSave) {
  put(settings_path(), R"({"tema": "oscuro", "voiceDonation": true})");
  Settings loaded = load_settings(app_);
  save_settings(loaded, app_);
  EXPECT_EQ(get(settings_path()),
            "{\n  \"advancedSpelling\": true,\n  \"specialty\": \"medicina\",\n  \"onboarded\": "
            "false,\n  \"voiceDonation\": true,\n  \"voiceWithdrawAccounts\": []\n}");
}

// The global onboarded flag never reaches a user through the overlay: with no usable preferences
// the specialty falls back to the global one, but onboarded becomes false. An invalid file is
// dropped whole. In the row without a specialty, the file's onboarded true is ignored and the
// result is law and not onboarded.
TEST_F(SettingsStoreTest, UserPreferencesOverlayGlobalSettings) {
  struct Case {
    const char* label;
    std::optional<std::string> preferences;
    Specialty specialty;
    bool onboarded;
  };
  // settings.json says law and onboarded.
  const std::vector<Case> cases = {
      {"no preferencias.json", std::nullopt, Specialty::kLaw, false},
      {"own values", R"({"specialty": "medicina", "onboarded": true})", Specialty::kMedicine, true},
      {"without onboarded", R"({"specialty": "medicina"})", Specialty::kMedicine, false},
      {"without specialty is invalid", R"({"onboarded": true})", Specialty::kLaw, false},
      {"repeated key is invalid", R"({"specialty": "medicina", "specialty": "medicina"})",
       Specialty::kLaw, false},
      {"unknown specialty is invalid", R"({"specialty": "MEDICINA", "onboarded": true})",
       Specialty::kLaw, false},
      {"unknown key skipped", R"({"specialty": "medicina", "onboarded": true, "z": null})",
       Specialty::kMedicine, true},
  };
  Settings global = full_settings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(data_);
    // The global settings must be saved with no current user. Otherwise the save would also write
    // that user's preferencias.json, and the row without one would test nothing.
    user_ = std::nullopt;
    save_settings(global, app_);
    // Blanks and capitals around the identifier don't matter, because account_key normalises it
    // before the folder name is made.
    user_ = "  Ana@X.co ";
    if (c.preferences) put(preferences_path(), *c.preferences);

    Settings expected = global;
    expected.specialty = c.specialty;
    expected.onboarded = c.onboarded;
    EXPECT_EQ(load_settings(app_), expected);
    // The overlay lives in the loaded value alone; the global view still shows law and onboarded
    // with a user set.
    EXPECT_EQ(load_global_settings(app_), global);
    EXPECT_EQ(fs::exists(preferences_path().parent_path()), c.preferences.has_value())
        << "reading must not create the user folder";
  }
  user_ = std::nullopt;
  EXPECT_EQ(load_settings(app_), global);
}

// A setter changes one flag of the settings as the current user sees them and saves the result to
// both files. That is how ana's law and onboarded, absent from settings.json at first, end up
// there after two calls that concern neither.
TEST_F(SettingsStoreTest, SaveWritesBothFilesAndSettersKeepTheUserOverlay) {
  save_settings(Settings{}, app_);
  user_ = "ana";
  put(preferences_path(), R"({"specialty": "derecho", "onboarded": true})");

  set_advanced_spelling_setting(app_, false);
  set_voice_donation_setting(app_, true);

  Settings expected;
  expected.advanced_spelling = false;
  expected.voice_donation = true;
  expected.specialty = Specialty::kLaw;
  expected.onboarded = true;
  EXPECT_EQ(load_settings(app_), expected);
  // settings.json carries the specialty and onboarded of the last user who changed a setting
  EXPECT_EQ(load_global_settings(app_), expected);
  // The file was put as compact text, so finding the indented form proves that the setters rewrote
  // it with the same values.
  EXPECT_EQ(get(preferences_path()), "{\n  \"specialty\": \"derecho\",\n  \"onboarded\": true\n}");
}

// The specialty is inherited from settings.json by the first folder and by later ones, but
// onboarded true passes to the first alone. An existing file is kept byte for byte, even when it
// is as broken as a lone brace, so seeding can't overwrite a user's choice.
TEST_F(SettingsStoreTest, SeedAccountPreferences) {
  struct Case {
    const char* label;
    bool first_folder;
    std::optional<std::string> existing;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"first folder inherits onboarded", true, std::nullopt,
       "{\n  \"specialty\": \"derecho\",\n  \"onboarded\": true\n}"},
      {"later folder starts not onboarded", false, std::nullopt,
       "{\n  \"specialty\": \"derecho\",\n  \"onboarded\": false\n}"},
      {"existing file kept", true, R"({"specialty": "medicina"})", R"({"specialty": "medicina"})"},
      {"existing invalid file kept", true, "{", "{"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(data_);
    user_ = std::nullopt;
    save_settings(full_settings(), app_);
    // Set after the save, so that the save itself doesn't create the preferences that seeding is
    // meant to create.
    user_ = "ana";
    if (c.existing) put(preferences_path(), *c.existing);
    seed_account_preferences(app_, c.first_folder);
    EXPECT_EQ(get(preferences_path()), c.expected);
  }
  user_ = std::nullopt;
  fs::remove_all(data_);
  // With no current user there is no folder to seed, and not even the data folder may appear.
  seed_account_preferences(app_, true);
  EXPECT_FALSE(fs::exists(data_));
}

// Entries equal to the identifier are removed first, and it is appended once if pending. From ana,
// beto, ana, carla, pending ana gives beto, carla, ana: both old copies go and the new one lands
// at the end. Not pending stops after the removal.
TEST_F(SettingsStoreTest, AddVoiceWithdrawAccount) {
  struct Case {
    std::vector<std::string> before;
    std::string identifier;
    bool pending;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {{"ana", "beto", "ana", "carla"}, "ana", true, {"beto", "carla", "ana"}},
      {{"ana", "beto", "ana", "carla"}, "ana", false, {"beto", "carla"}},
      {{}, "ana", true, {"ana"}},
      {{"ANA", "ana "}, "ana", false, {"ANA", "ana "}},  // exact byte comparison
  };
  for (const Case& c : cases) {
    put_list(c.before);
    add_voice_withdraw_account(app_, c.identifier, c.pending);
    EXPECT_EQ(load_global_settings(app_).voice_withdraw_accounts, c.after) << c.identifier;
  }
}

TEST_F(SettingsStoreTest, RecordVoiceWithdrawalFoldsOlderKeys) {
  struct Case {
    const char* label;
    std::vector<std::string> before;
    std::string older_account;
    bool older_pending;
    // Counts just when older_pending is set; a pending flag with no current user adds nobody.
    std::optional<std::string> current;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"older account trimmed and lower-cased",
       {"zeta", "beto", "beto"},
       " \tAna@X.CO\u00a0",
       false,
       "yo",
       {"ana@x.co", "beto", "zeta"}},
      {"pending adds the current user", {"zeta"}, "", true, "yo", {"yo", "zeta"}},
      {"pending without a current user", {"zeta", "ana"}, "", true, std::nullopt, {"ana", "zeta"}},
      {"byte order, full lower-casing",
       {"zeta"},
       "ÁLVARO",
       false,
       std::nullopt,
       {"zeta", "álvaro"}},
      {"both older keys for the same user", {}, "YO", true, "yo", {"yo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Settings s;
    s.voice_withdraw_accounts = c.before;
    s.voice_withdraw_account = c.older_account;
    s.voice_withdraw_pending = c.older_pending;
    save_settings(s, app_);
    record_voice_withdrawal(app_, c.current);
    Settings after = load_global_settings(app_);
    EXPECT_EQ(after.voice_withdraw_accounts, c.after);
    // A missing file would read as "" and pass both searches below, but the list comparison above
    // has already failed in that case, as no row expects an empty list.
    std::string file = get(settings_path()).value_or("");
    EXPECT_EQ(file.find("voiceWithdrawPending"), std::string::npos);
    // The closing quote is part of the search because voiceWithdrawAccount is also the start of
    // voiceWithdrawAccounts, a key the file still holds.
    EXPECT_EQ(file.find("voiceWithdrawAccount\""), std::string::npos);
  }
  fs::remove_all(data_);
  record_voice_withdrawal(app_, std::nullopt);  // saves even when nothing changed
  EXPECT_EQ(load_global_settings(app_), Settings{});
  EXPECT_TRUE(fs::exists(settings_path()));
}

// Adding an account reads the file, changes the list and writes it back. If two threads did this
// at once without mutual exclusion, the later write would erase the earlier name. The 4 threads
// add 10 distinct names each, from 0-0 to 3-9, so a lost update leaves fewer than 40.
TEST_F(SettingsStoreTest, ConcurrentChangesAreNotLost) {
  constexpr int kThreads = 4;
  constexpr int kEach = 10;
  {
    // The inner block matters: a jthread joins when destroyed, so leaving the block waits for the
    // threads before the list is counted.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // t is captured by value, since the loop goes on changing it while the thread runs.
      threads.emplace_back([this, t] {
        for (int i = 0; i < kEach; ++i)
          add_voice_withdraw_account(app_, std::to_string(t) + "-" + std::to_string(i), true);
      });
    }
  }
  EXPECT_EQ(load_global_settings(app_).voice_withdraw_accounts.size(),
            static_cast<std::size_t>(kThreads * kEach));
}

// Neither a save nor a setter reports failure here, so the outcome is judged by the files: the old
// bytes must survive and later loads must still work.
TEST_F(SettingsStoreTest, FailedWritesLeaveOldFilesAndReportNothing) {
  save_settings(full_settings(), app_);
  std::string before = get(settings_path()).value();
  {
    // Must be alive while the writes happen, or the read-only folder would not stop a test run as
    // root.
    test_support::WithoutFileCapabilities no_override;
    test_support::make_read_only(data_);
    save_settings(Settings{}, app_);
    set_voice_donation_setting(app_, false);
  }
  EXPECT_EQ(get(settings_path()), before);
  EXPECT_EQ(load_global_settings(app_), full_settings());
  // The one entry is settings.json itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(data_), {}), 1) << "no temporary file left";

  // a data folder that is a file: nothing can be written and everything reads as defaults
  app_.paths.data_dir = root_ / "blocked";
  // Placed under root_, because data_ is still read-only at this point.
  put(root_ / "blocked", "x");
  save_settings(full_settings(), app_);
  EXPECT_EQ(load_settings(app_), Settings{});

  // no data folder at all
  app_.paths.data_dir.reset();
  // With a user set, loading also has to cope with having no place to look for preferences.
  user_ = "ana";
  EXPECT_FALSE(settings_file_path(app_));
  save_settings(full_settings(), app_);
  EXPECT_EQ(load_settings(app_), Settings{});
}

TEST(SpecialtyArgument, OnlyTheTwoLowerCaseWords) {
  EXPECT_EQ(specialty_from_json("medicina").value(), Specialty::kMedicine);
  EXPECT_EQ(specialty_from_json("derecho").value(), Specialty::kLaw);
  // A capital, a trailing blank, an empty string, a number and a default-built value are each
  // refused: nothing is trimmed or lower-cased, unlike account identifiers.
  for (const base::JsonValue& bad : {base::JsonValue("Medicina"), base::JsonValue("derecho "),
                                     base::JsonValue(""), base::JsonValue(1), base::JsonValue()}) {
    auto r = specialty_from_json(bad);
    // ASSERT rather than EXPECT, so that error() isn't read from a result that holds a value.
    ASSERT_FALSE(r) << base::write_json_compact(bad);
    EXPECT_FALSE(r.error().message.empty());
  }
}

}  // namespace
}  // namespace talmora::desktop
