#pragma once
// The settings store: settings.json in the application data folder, overlaid by the
// current user's preferencias.json. Nothing is kept in memory; every read goes to disk
// and read failures give the defaults, every change rewrites both files and write
// failures are dropped. Safe to call from any thread; changes hold settings_lock().

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "talmora/desktop/app.hpp"
#include "talmora/desktop/settings/settings_record.hpp"

namespace talmora::desktop {

// settings.json in the application data folder; nothing when that folder is unknown.
// Creates nothing.
std::optional<std::filesystem::path> settings_file_path(const App& app);

// settings.json alone.
Settings load_global_settings(const App& app);
// settings.json with the current user's specialty and onboarded on top; without a
// readable, valid preferencias.json the user counts as not onboarded.
Settings load_settings(const App& app);
// Writes settings.json and, when a user is current, the user's preferencias.json.
void save_settings(const Settings& settings, const App& app);
// Writes the current user's preferencias.json from settings.json unless it exists;
// only the first user folder inherits `onboarded`.
void seed_account_preferences(const App& app, bool first_folder);

// Held around every read-modify-write of the settings, here and in the shell's
// commands; not re-entrant, and load_settings/save_settings do not take it.
std::mutex& settings_lock();

void set_advanced_spelling_setting(const App& app, bool on);
void set_voice_donation_setting(const App& app, bool on);
// Removes every copy of the identifier from voiceWithdrawAccounts and, when pending,
// appends it once at the end. The caller trims and lower-cases the identifier.
void add_voice_withdraw_account(const App& app, const std::string& identifier, bool pending);
// Folds the older one-user withdrawal keys into voiceWithdrawAccounts, which ends sorted
// without repeats, and saves. `current` is the current user's identifier, trimmed and
// lower-cased, when there is one.
void record_voice_withdrawal(const App& app, const std::optional<std::string>& current);

}  // namespace talmora::desktop
