/*
 * Keeps the user's voice donation consent in step between the local settings and the server. A
 * withdrawal is recorded locally first, queued by account and then sent; if no good reply comes,
 * sync sees to it that one background worker retries until the queue is empty. While the current
 * account is queued, status retries the withdrawal instead of asking the server for the consent.
 */
#include "talmora/desktop/voz/voice_consent.hpp"

#include <algorithm>
#include <chrono>

#include "talmora/base/unicode.hpp"
#include "talmora/desktop/settings/settings.hpp"

namespace talmora::desktop {
namespace {

constexpr auto kWithdrawRetry = std::chrono::seconds(600);

bool pending_for(const Settings& settings, const std::optional<std::string>& key) {
  if (!key) return false;
  const auto& accounts = settings.voice_withdraw_accounts;
  return std::find(accounts.begin(), accounts.end(), *key) != accounts.end();
}

}  // namespace

std::optional<std::string> voice_account_key(const App& app) {
  auto user = app.current_user();
  if (!user) return std::nullopt;
  // The queue is searched by exact match, so the name is normalised here: " Ana " and "ana" give
  // the same key.
  return base::to_lower(base::trim_white_space(*user));
}

base::JsonValue withdrawal_pending_status() {
  return base::JsonObject{
      {"aceptado", false}, {"desde", nullptr}, {"dictados", 0}, {"borrado_pendiente", true}};
}

VoiceConsent::VoiceConsent(const App& app, ApiCall api) : app_(app), api_(std::move(api)) {
  if (!api_) {
    api_ = [this](std::string_view path, const std::optional<base::JsonValue>& body,
                  std::stop_token stop) { return api_call_with_token(app_, path, body, stop); };
  }
}

VoiceConsent::~VoiceConsent() {
  // The worker doesn't take this mutex, so joining it while holding the lock can't deadlock.
  std::lock_guard lock(thread_mutex_);
  if (worker_.joinable()) {
    worker_.request_stop();
    worker_.join();
  }
}

std::optional<base::JsonValue> VoiceConsent::answered(std::string_view path,
                                                      const std::optional<base::JsonValue>& body,
                                                      std::stop_token stop) {
  auto reply = api_(path, body, stop);
  if (!reply || reply->status != 200 || reply->body.is_null()) return std::nullopt;
  return std::move(reply->body);
}

std::optional<base::JsonValue> VoiceConsent::send_withdrawal(std::stop_token stop) {
  auto reply = answered("vozretiro", base::JsonValue(base::JsonObject{}), stop);
  if (!reply) return std::nullopt;
  // The account leaves the queue after a good reply, so a failed send stays queued for the next
  // try.
  if (auto key = voice_account_key(app_)) add_voice_withdraw_account(app_, *key, false);
  return reply;
}

base::Result<base::JsonValue> VoiceConsent::status(std::stop_token stop) {
  auto key = voice_account_key(app_);
  if (pending_for(load_settings(app_), key)) {
    if (auto reply = send_withdrawal(stop)) return std::move(*reply);
    return withdrawal_pending_status();
  }
  auto reply = answered("voz", std::nullopt, stop);
  if (!reply) return base::error(std::string(kVoiceNoConnectionText));
  bool accepted = false;
  if (const auto* object = reply->as_object()) {
    auto found = base::json_lookup(*object, "aceptado");
    // A missing field, or one that isn't the boolean true, counts as not accepted; the local
    // setting then follows the server's answer.
    accepted = found.value && found.value->as_bool() && *found.value->as_bool();
  }
  if (load_settings(app_).voice_donation != accepted) set_voice_donation_setting(app_, accepted);
  return std::move(*reply);
}

base::JsonValue VoiceConsent::withdraw(std::stop_token stop) {
  // The donation is turned off and the account queued before the network call, so a failed send
  // still finds the withdrawal recorded.
  if (load_settings(app_).voice_donation) set_voice_donation_setting(app_, false);
  if (auto key = voice_account_key(app_)) add_voice_withdraw_account(app_, *key, true);
  if (auto reply = send_withdrawal(stop)) return std::move(*reply);
  sync();
  return withdrawal_pending_status();
}

base::Result<base::JsonValue> VoiceConsent::accept() {
  return base::error(std::string(kVoiceAcceptUnavailableText));
}

void VoiceConsent::sync() {
  record_voice_withdrawal(app_, voice_account_key(app_));
  if (load_settings(app_).voice_withdraw_accounts.empty()) return;
  if (running_.exchange(true)) return;
  std::lock_guard lock(thread_mutex_);
  // A worker that has ended is joined before the next one starts.
  if (worker_.joinable()) worker_.join();
  worker_ = std::jthread([this](std::stop_token stop) { worker(stop); });
}

void VoiceConsent::worker(std::stop_token stop) {
  while (!stop.stop_requested()) {
    if (!load_settings(app_).voice_withdraw_accounts.empty()) {
      // Sends for the account signed in now; entries of other accounts stay queued and keep the
      // worker waking after each kWithdrawRetry.
      if (pending_for(load_settings(app_), voice_account_key(app_))) (void)send_withdrawal(stop);
      if (!load_settings(app_).voice_withdraw_accounts.empty() &&
          !app_.clock->sleep_for(kWithdrawRetry, stop)) {
        return;
      }
      continue;
    }
    running_.store(false, std::memory_order_release);
    // An account queued after the check above but before the store would have found running_ true
    // and started no worker. This second look catches it: the worker takes the flag back and goes
    // on, or returns if sync has already claimed it for another.
    if (load_settings(app_).voice_withdraw_accounts.empty() || running_.exchange(true)) return;
  }
}

}  // namespace talmora::desktop
