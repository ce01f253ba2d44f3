#pragma once
// The voice-donation consent: its state as the service reports it, the withdrawal
// (remembered in the settings until the service has accepted it) and the background
// worker that sends a pending withdrawal every ten minutes until it goes through.
// A new consent cannot be given from the program.
//
// Threads: the commands run on the shell's worker threads; the worker runs on a thread
// owned by VoiceConsent, stopped and joined by its destructor.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "talmora/base/json.hpp"
#include "talmora/base/result.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/cloud_client.hpp"

namespace talmora::desktop {

inline constexpr std::string_view kVoiceNoConnectionText =
    "No hay conexión con el servidor de Norquill. Intente de nuevo en unos minutos.";
inline constexpr std::string_view kVoiceAcceptUnavailableText =
    "La donación de voz no está disponible.";

// The current user's identifier trimmed of white space and lower-cased, or nothing.
std::optional<std::string> voice_account_key(const App& app);

// {"aceptado": false, "desde": null, "dictados": 0, "borrado_pendiente": true}
base::JsonValue withdrawal_pending_status();

class VoiceConsent {
 public:
  // A request to the service below the API base, with the current user's token.
  using ApiCall = std::function<std::optional<ApiReply>(
      std::string_view path, const std::optional<base::JsonValue>& body, std::stop_token stop)>;

  // `api` defaults to api_call_with_token over `app`.
  explicit VoiceConsent(const App& app, ApiCall api = {});
  ~VoiceConsent();
  VoiceConsent(const VoiceConsent&) = delete;
  VoiceConsent& operator=(const VoiceConsent&) = delete;

  // The command voice_status: the service's reply, the pending object, or
  // kVoiceNoConnectionText.
  base::Result<base::JsonValue> status(std::stop_token stop = {});
  // The command voice_withdraw: the service's reply or the pending object.
  base::JsonValue withdraw(std::stop_token stop = {});
  // The command voice_accept: always kVoiceAcceptUnavailableText.
  base::Result<base::JsonValue> accept();

  // Set-up (and a failed withdrawal): folds the older fields into the list and starts
  // the worker when something is pending and no worker runs.
  void sync();

  // The service's reply to "vozretiro", or nothing; an answer takes the current user
  // out of the pending list.
  std::optional<base::JsonValue> send_withdrawal(std::stop_token stop = {});

 private:
  void worker(std::stop_token stop);
  std::optional<base::JsonValue> answered(std::string_view path,
                                          const std::optional<base::JsonValue>& body,
                                          std::stop_token stop);

  const App& app_;
  ApiCall api_;
  std::atomic<bool> running_{false};
  std::mutex thread_mutex_;
  std::jthread worker_;
};

}  // namespace talmora::desktop
