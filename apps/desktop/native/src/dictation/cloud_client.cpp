/*
 * Talks to the cloud service over HTTP: one path posts a WAV recording for transcription, the
 * other makes general JSON calls. Both check the URL before connecting, send the app version and
 * wipe the request once the client returns. Transcription turns the reply into a small set of
 * outcome kinds, while the JSON path hands back the status and parsed body for the caller to
 * judge. The app version is shared by both and should be stored before the first request, or a
 * built-in default is sent.
 */
#include "talmora/desktop/dictation/cloud_client.hpp"

#include <atomic>

#include "talmora/base/account.hpp"
#include "talmora/base/crypto.hpp"
#include "talmora/base/http_client.hpp"
#include "talmora/desktop/actualizacion/update_check_requester.hpp"
#include "talmora/desktop/componentes/component_manifest.hpp"

namespace talmora::desktop {

namespace {

// Null until a version is stored. The release store pairs with the acquire load in
// app_version_text, so a reader that sees the pointer also sees the finished string.
std::atomic<const std::string*> stored_version{nullptr};

base::HttpClientOptions client_options(base::Clock& clock, base::Clock::Duration limit) {
  base::HttpClientOptions options;
  options.clock = &clock;
  // The same limit bounds connecting and the whole exchange, so a slow connection uses up time
  // that the transfer would have had.
  options.timeouts.connect = limit;
  options.timeouts.total = limit;
  return options;
}

std::string bearer(const base::Secret& token) {
  return "Bearer " + std::string(token.reveal());
}

// Wipes what a request carried: the token in its header and the audio in its body.
void wipe_request(base::HttpRequest& request) {
  for (auto& header : request.headers) base::wipe_memory(header.value.data(), header.value.size());
  base::wipe_memory(request.body.data(), request.body.size());
}

// A body that isn't valid JSON becomes a JSON null, so callers need no separate parse error;
// reply_text then finds no object and gives nothing.
base::JsonValue body_json(std::string_view body) {
  auto parsed = base::parse_json(body);
  return parsed ? std::move(*parsed) : base::JsonValue(nullptr);
}

// The reply's `texto`, or nothing when the service answered something else.
std::optional<std::string> reply_text(const base::JsonValue& body) {
  const auto* object = body.as_object();
  if (!object) return std::nullopt;
  auto texto = base::json_lookup(*object, "texto");
  if (!texto.value || !texto.value->as_string()) return std::nullopt;
  return *texto.value->as_string();
}

}  // namespace

std::string_view transcription_mode_value(TranscriptionMode mode) {
  return mode == TranscriptionMode::kDictation ? "dictado" : "grabacion";
}

void store_app_version(std::string version) {
  // Written once and never freed: readers take it without a lock for the whole run.
  static std::string slot;
  static std::atomic<bool> taken{false};
  // The exchange lets exactly one caller through. Later calls leave the version as it is, which is
  // why references already handed out don't change under their readers.
  if (taken.exchange(true)) return;
  slot = std::move(version);
  stored_version.store(&slot, std::memory_order_release);
}

const std::string& app_version_text() {
  static const std::string before_setup = "0.1.0";
  const std::string* stored = stored_version.load(std::memory_order_acquire);
  return stored ? *stored : before_setup;
}

std::string service_api_base(const App& app) {
  if (!app.service_api_base.empty()) return app.service_api_base;
  return default_component_service().api_base;
}

// No config folder, a failed load, no account and an empty token all give the same answer:
// nothing. Callers treat that as not signed in.
std::optional<base::Secret> load_access_token(const App& app) {
  if (!app.paths.config_dir) return std::nullopt;
  auto account = base::load_account(*app.paths.config_dir);
  if (!account.ok() || !account.value() || account.value()->token.empty()) return std::nullopt;
  return std::move(account.value()->token);
}

// Drops words from the end until the encoded list fits the header limit, so earlier words have
// priority. Base64 makes 4 characters of every 3 bytes: the list ["a","b"] is 9 bytes of JSON and
// 12 characters in the header. With no words left, the header is omitted.
std::optional<std::string> vocabulary_header(const std::vector<std::string>& vocabulary) {
  base::JsonArray words(vocabulary.begin(), vocabulary.end());
  while (!words.empty()) {
    std::string value = base::base64_encode(base::write_json_compact(words));
    if (value.size() <= kMaxVocabularyHeader) return value;
    words.pop_back();
  }
  return std::nullopt;
}

TranscriptionOutcome post_transcription(const App& app, const base::Secret& token,
                                        std::string_view wav, TranscriptionMode mode,
                                        const std::vector<std::string>& vocabulary) {
  using Kind = TranscriptionOutcome::Kind;
  const std::string url = service_api_base(app) + "transcribir";
  // Refused before any connection: the audio and the token go nowhere but https or
  // this machine.
  if (!base::is_allowed_url(url)) return {Kind::kNoConnection, ""};

  const auto vocabulary_value = vocabulary_header(vocabulary);
  // Only a status not handled below leads to the second attempt, after a pause. For example, 500
  // then 200 gives the text, and 500 twice gives kServiceFailed. A failed connection, 401, 426 or
  // a 200 without text returns at once.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    // Built anew for each attempt, since wipe_request has already overwritten the token and audio
    // of the one before.
    base::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Authorization", bearer(token)},
                       {"X-Norquill-App", app_version_text()},
                       {"Content-Type", "audio/wav"},
                       {"X-Norquill-Modo", std::string(transcription_mode_value(mode))}};
    if (vocabulary_value) request.headers.push_back({"X-Norquill-Vocabulario", *vocabulary_value});
    request.body.assign(wav);

    base::HttpClient client(client_options(*app.clock, kTranscriptionTimeout));
    auto reply = client.send(request);
    wipe_request(request);
    if (!reply.ok()) return {Kind::kNoConnection, ""};

    const long status = reply->head.status;
    base::JsonValue body = body_json(reply->body);
    base::wipe_memory(reply->body.data(), reply->body.size());
    if (status == 200) {
      // A reply without its text would silently lose the speech: the user must see
      // the failure and dictate again.
      auto text = reply_text(body);
      if (!text) return {Kind::kServiceFailed, ""};
      return {Kind::kOk, std::move(*text)};
    }
    if (status == 401) return {Kind::kSessionClosed, ""};
    if (status == 426) {
      if (app.updates) app.updates->request_update_check();
      return {Kind::kUpdateRequired, ""};
    }
    if (attempt == 1) app.clock->sleep_for(kTranscriptionRetryPause);
  }
  return {Kind::kServiceFailed, ""};
}

// A body makes the call a POST, no body a GET, and a null token leaves out the Authorization
// header. Nothing is returned only when the URL is refused or the exchange fails; an HTTP error
// status still comes back as a reply, and there is no retry.
std::optional<ApiReply> api_request(std::string_view api_base, std::string_view api_path,
                                    const base::Secret* token,
                                    const std::optional<base::JsonValue>& body, base::Clock& clock,
                                    std::stop_token stop) {
  base::HttpRequest request;
  request.url = std::string(api_base) + std::string(api_path);
  if (!base::is_allowed_url(request.url)) return std::nullopt;
  request.method = body ? "POST" : "GET";
  request.headers.push_back({"X-Norquill-App", app_version_text()});
  if (token) request.headers.push_back({"Authorization", bearer(*token)});
  if (body) {
    request.headers.push_back({"Content-Type", "application/json; charset=utf-8"});
    request.body = base::write_json_pretty(*body);
  }

  base::HttpClient client(client_options(clock, kApiTimeout));
  auto reply = client.send(request, stop);
  wipe_request(request);
  if (!reply.ok()) return std::nullopt;
  return ApiReply{static_cast<uint16_t>(reply->head.status), body_json(reply->body)};
}

std::optional<ApiReply> api_call_with_token(const App& app, std::string_view api_path,
                                            const std::optional<base::JsonValue>& body,
                                            std::stop_token stop) {
  auto token = load_access_token(app);
  if (!token) return std::nullopt;
  return api_request(service_api_base(app), api_path, &*token, body, *app.clock, stop);
}

}  // namespace talmora::desktop
