/*
 * Converts the global and the per-account settings between JSON text and structs. Parsing runs in
 * two stages: the text becomes a JsonValue, then a *_from_json function checks the fields and
 * returns either a struct or an error message. The parse_* functions drop that message and give
 * nullopt, which the loaders in settings.cpp turn into defaults. The *_to_json functions write the
 * same keys that the readers look up, so a key renamed on one side must be renamed on the other.
 */
#include "talmora/desktop/settings/settings_record.hpp"

#include "json_fields.hpp"

namespace talmora::desktop {

using base::JsonObject;
using base::JsonValue;
using detail::bool_from_json;
using detail::read_field;

namespace {

// These words are the stored form of Specialty: changing one makes files that hold the old word
// fail to parse.
constexpr char kMedicine[] = "medicina";
constexpr char kLaw[] = "derecho";

// One field that fails to convert rejects the whole record, while an absent field keeps the
// default from Settings. For example {"onboarded": true} gives the defaults with onboarded set,
// but {"specialty": "otra"} gives an error.
base::Result<Settings> settings_from_json(const JsonValue& value) {
  const JsonObject* object = value.as_object();
  if (!object) return base::error("expected an object, found " + detail::json_type_name(value));
  Settings out;
  auto advanced = read_field<bool>(*object, "advancedSpelling", bool_from_json);
  if (!advanced) return advanced.error();
  auto specialty = read_field<Specialty>(*object, "specialty", specialty_from_json);
  if (!specialty) return specialty.error();
  auto onboarded = read_field<bool>(*object, "onboarded", bool_from_json);
  if (!onboarded) return onboarded.error();
  auto donation = read_field<bool>(*object, "voiceDonation", bool_from_json);
  if (!donation) return donation.error();
  auto accounts = read_field<std::vector<std::string>>(*object, "voiceWithdrawAccounts",
                                                       detail::string_list_from_json);
  if (!accounts) return accounts.error();
  auto pending = read_field<bool>(*object, "voiceWithdrawPending", bool_from_json);
  if (!pending) return pending.error();
  auto account = read_field<std::string>(*object, "voiceWithdrawAccount", detail::string_from_json);
  if (!account) return account.error();

  // The outer Result holds the error, already handled above, and the inner optional says whether
  // the field was there; hence the double dereference.
  if (*advanced) out.advanced_spelling = **advanced;
  if (*specialty) out.specialty = **specialty;
  if (*onboarded) out.onboarded = **onboarded;
  if (*donation) out.voice_donation = **donation;
  if (*accounts) out.voice_withdraw_accounts = std::move(**accounts);
  if (*pending) out.voice_withdraw_pending = **pending;
  if (*account) out.voice_withdraw_account = std::move(**account);
  return out;
}

// Unlike the global record, an account record needs its specialty: without it the record is an
// error, and load_settings then treats the user as not onboarded. A missing onboarded reads as
// false.
base::Result<AccountSettings> account_settings_from_json(const JsonValue& value) {
  const JsonObject* object = value.as_object();
  if (!object) return base::error("expected an object, found " + detail::json_type_name(value));
  auto specialty = read_field<Specialty>(*object, "specialty", specialty_from_json);
  if (!specialty) return specialty.error();
  if (!*specialty) return base::error("missing field `specialty`");
  auto onboarded = read_field<bool>(*object, "onboarded", bool_from_json);
  if (!onboarded) return onboarded.error();
  return AccountSettings{**specialty, onboarded->value_or(false)};
}

}  // namespace

std::string_view specialty_text(Specialty specialty) {
  return specialty == Specialty::kLaw ? kLaw : kMedicine;
}

base::Result<Specialty> specialty_from_json(const JsonValue& value) {
  const std::string* text = value.as_string();
  if (!text) {
    return base::error("expected \"medicina\" or \"derecho\", found " +
                       detail::json_type_name(value));
  }
  // The match is exact, including case: "Derecho" falls through to the error below, which quotes
  // the text found.
  if (*text == kMedicine) return Specialty::kMedicine;
  if (*text == kLaw) return Specialty::kLaw;
  return base::error("expected \"medicina\" or \"derecho\", found " + base::json_quote(*text));
}

std::optional<Settings> parse_settings(std::string_view text) {
  std::optional<JsonValue> json = detail::parse_json_file_text(text);
  if (!json) return std::nullopt;
  base::Result<Settings> settings = settings_from_json(*json);
  if (!settings) return std::nullopt;
  return std::move(settings).value();
}

std::optional<AccountSettings> parse_account_settings(std::string_view text) {
  std::optional<JsonValue> json = detail::parse_json_file_text(text);
  if (!json) return std::nullopt;
  base::Result<AccountSettings> account = account_settings_from_json(*json);
  if (!account) return std::nullopt;
  return account.value();
}

JsonValue settings_to_json(const Settings& settings) {
  base::JsonArray accounts(settings.voice_withdraw_accounts.begin(),
                           settings.voice_withdraw_accounts.end());
  JsonObject object = {
      {"advancedSpelling", settings.advanced_spelling},
      {"specialty", specialty_text(settings.specialty)},
      {"onboarded", settings.onboarded},
      {"voiceDonation", settings.voice_donation},
      {"voiceWithdrawAccounts", std::move(accounts)},
  };
  // The two older fields are written just when they hold something, so they vanish from the file
  // once record_voice_withdrawal has reset them.
  if (settings.voice_withdraw_pending) object.emplace_back("voiceWithdrawPending", true);
  if (!settings.voice_withdraw_account.empty())
    object.emplace_back("voiceWithdrawAccount", settings.voice_withdraw_account);
  return object;
}

JsonValue account_settings_to_json(const AccountSettings& account) {
  return JsonObject{
      {"specialty", specialty_text(account.specialty)},
      {"onboarded", account.onboarded},
  };
}

}  // namespace talmora::desktop
