/*
 * Loads and stores the program's settings as JSON, in a global settings.json and, for a signed-in
 * user, a preferencias.json in that user's folder. Loading reads the global record first and lays
 * the account's specialty and onboarded over it; saving writes both files, so the global copy also
 * takes the last saved specialty and onboarded. The setters are read-modify-write steps under
 * settings_lock(), since load_settings and save_settings take no lock themselves.
 */
#include "talmora/desktop/settings/settings.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "folder_write.hpp"
#include "talmora/base/file_io.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/desktop/settings/user_files.hpp"

namespace talmora::desktop {

namespace fs = std::filesystem;

namespace {

constexpr char kPreferencesFile[] = "preferencias.json";

// Writes are best effort: a failure leaves the old file, and the next read shows it.
void write_silently(const fs::path& path, const base::JsonValue& record) {
  (void)detail::write_file_creating_folder(path, base::write_json_pretty(record));
}

}  // namespace

std::optional<fs::path> settings_file_path(const App& app) {
  if (!app.paths.data_dir) return std::nullopt;
  return *app.paths.data_dir / "settings.json";
}

Settings load_global_settings(const App& app) {
  std::optional<fs::path> path = settings_file_path(app);
  if (!path) return {};
  std::optional<std::string> text = base::read_file(*path);
  if (!text) return {};
  return parse_settings(*text).value_or(Settings{});
}

Settings load_settings(const App& app) {
  Settings settings = load_global_settings(app);
  std::optional<fs::path> folder = account_folder(app);
  if (!folder) return settings;
  std::optional<AccountSettings> account;
  if (std::optional<std::string> text = base::read_file(*folder / kPreferencesFile))
    account = parse_account_settings(*text);
  // A user whose file is missing or invalid counts as not onboarded, whatever the global record
  // says, but keeps the global specialty and the other global fields.
  if (!account) {
    settings.onboarded = false;
    return settings;
  }
  settings.specialty = account->specialty;
  settings.onboarded = account->onboarded;
  return settings;
}

void save_settings(const Settings& settings, const App& app) {
  if (std::optional<fs::path> path = settings_file_path(app))
    write_silently(*path, settings_to_json(settings));
  std::optional<fs::path> folder = account_folder(app);
  if (!folder) return;
  write_silently(*folder / kPreferencesFile,
                 account_settings_to_json({settings.specialty, settings.onboarded}));
}

// An existing file is left as it is. A new user starts with the global specialty, but the
// onboarded flag is carried over just for the first folder: a second user gets false even when the
// global flag is true.
void seed_account_preferences(const App& app, bool first_folder) {
  std::optional<fs::path> folder = account_folder(app);
  if (!folder) return;
  fs::path path = *folder / kPreferencesFile;
  std::error_code ec;
  if (fs::exists(path, ec)) return;
  Settings global = load_global_settings(app);
  write_silently(
      path, account_settings_to_json({global.specialty, first_folder ? global.onboarded : false}));
}

// The mutex isn't recursive: code that holds it must not call one of the setters below, which lock
// it again.
std::mutex& settings_lock() {
  static std::mutex lock;
  return lock;
}

void set_advanced_spelling_setting(const App& app, bool on) {
  std::lock_guard hold(settings_lock());
  Settings settings = load_settings(app);
  settings.advanced_spelling = on;
  save_settings(settings, app);
}

void set_voice_donation_setting(const App& app, bool on) {
  std::lock_guard hold(settings_lock());
  Settings settings = load_settings(app);
  settings.voice_donation = on;
  save_settings(settings, app);
}

void add_voice_withdraw_account(const App& app, const std::string& identifier, bool pending) {
  std::lock_guard hold(settings_lock());
  Settings settings = load_settings(app);
  // Removing first keeps the identifier from appearing twice and moves a pending one to the end:
  // [a, b] with a pending becomes [b, a].
  std::erase(settings.voice_withdraw_accounts, identifier);
  if (pending) settings.voice_withdraw_accounts.push_back(identifier);
  save_settings(settings, app);
}

void record_voice_withdrawal(const App& app, const std::optional<std::string>& current) {
  std::lock_guard hold(settings_lock());
  Settings settings = load_settings(app);
  std::vector<std::string> accounts = std::move(settings.voice_withdraw_accounts);
  // Folds the two older single-account fields into the list and resets them, so that
  // settings_to_json stops writing them.
  std::string older = std::exchange(settings.voice_withdraw_account, std::string());
  if (!older.empty()) accounts.push_back(base::to_lower(base::trim_white_space(older)));
  bool older_pending = std::exchange(settings.voice_withdraw_pending, false);
  if (older_pending && current) accounts.push_back(*current);
  // std::unique drops adjacent equals only, so the list is sorted first: [b, a, b] becomes [a, b,
  // b], then [a, b].
  std::stable_sort(accounts.begin(), accounts.end());
  accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
  settings.voice_withdraw_accounts = std::move(accounts);
  save_settings(settings, app);
}

}  // namespace talmora::desktop
