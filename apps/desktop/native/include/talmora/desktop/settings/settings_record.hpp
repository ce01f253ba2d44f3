#pragma once
// The records of settings.json (global settings) and preferencias.json (the current
// user's preferences): their defaults, the strict reading of their files and their
// JSON form, whose key order and omissions are the same in the files and in replies.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/json.hpp"
#include "talmora/base/result.hpp"

namespace talmora::desktop {

// The user's field of work; it decides legal formatting and the clinical term review.
enum class Specialty { kMedicine, kLaw };

// "medicina" or "derecho".
std::string_view specialty_text(Specialty specialty);
// Exactly "medicina" or "derecho"; anything else (another case, an accent, another
// JSON type) is refused with a description of the mismatch. Also reads the argument
// of the set_specialty command.
base::Result<Specialty> specialty_from_json(const base::JsonValue& value);

struct Settings {
  bool advanced_spelling = true;
  Specialty specialty = Specialty::kMedicine;
  bool onboarded = false;
  bool voice_donation = false;
  // Users whose withdrawal of the voice donation is still to be sent.
  std::vector<std::string> voice_withdraw_accounts;
  // The older one-user form of a pending withdrawal; folded into the list by
  // record_voice_withdrawal and written only while set.
  bool voice_withdraw_pending = false;
  std::string voice_withdraw_account;

  bool operator==(const Settings&) const = default;
};

struct AccountSettings {
  Specialty specialty = Specialty::kMedicine;
  bool onboarded = false;

  bool operator==(const AccountSettings&) const = default;
};

// The record in a file's text; nothing when the text is not a valid record (not UTF-8,
// not one JSON object, trailing text, a repeated known key, a value of the wrong type,
// and for AccountSettings a missing `specialty`).
std::optional<Settings> parse_settings(std::string_view text);
std::optional<AccountSettings> parse_account_settings(std::string_view text);

// The JSON objects, keys in file order; write_json_pretty gives the files' bytes and
// write_json_compact the get_settings reply.
base::JsonValue settings_to_json(const Settings& settings);
base::JsonValue account_settings_to_json(const AccountSettings& account);

}  // namespace talmora::desktop
