#pragma once
// The client of the maker's service: one piece of speech to the transcription
// endpoint (`post_transcription`) and the general JSON requests (`api_request`,
// `api_call_with_token`). Every request builds a fresh HTTP client, runs on the calling
// thread and blocks it until the answer, the time-out (on app.clock) or the transport
// failure. The address must be https, or plain http on a loopback address; any other
// is refused before a connection is made. The access token is never logged.
//
// Thread safety: any thread may make requests at the same time; they share only the
// version text, written once at start.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/clock.hpp"
#include "talmora/base/json.hpp"
#include "talmora/base/secret.hpp"
#include "talmora/desktop/app.hpp"

namespace talmora::desktop {

enum class TranscriptionMode { kDictation, kRecording };

// "dictado" or "grabacion".
std::string_view transcription_mode_value(TranscriptionMode mode);

struct TranscriptionOutcome {
  enum class Kind { kOk, kSessionClosed, kUpdateRequired, kNoConnection, kServiceFailed };
  Kind kind = Kind::kOk;
  std::string text;  // the reply's "texto" for kOk (empty when it had none)

  bool ok() const { return kind == Kind::kOk; }
};

// A reply of api_request: the status and the body as JSON (null when not JSON).
struct ApiReply {
  uint16_t status = 0;
  base::JsonValue body;
};

inline constexpr auto kTranscriptionTimeout = std::chrono::seconds(150);
inline constexpr auto kApiTimeout = std::chrono::seconds(20);
inline constexpr auto kTranscriptionRetryPause = std::chrono::milliseconds(800);
// The largest vocabulary header value; words are dropped from the end to fit.
inline constexpr std::size_t kMaxVocabularyHeader = 4096;

// The program's version for the "X-Norquill-App" header: stored once at set-up (later
// calls change nothing); "0.1.0" before that.
void store_app_version(std::string version);
const std::string& app_version_text();

// The API base: app.service_api_base, else TALMORA_SERVICE_URL, else the build setting.
std::string service_api_base(const App& app);

// The current user's access token from cuenta.json; none without a readable account
// file or with an empty token.
std::optional<base::Secret> load_access_token(const App& app);

// The value of "X-Norquill-Vocabulario": the words as a compact JSON array of strings
// in standard Base64, with words dropped from the end until it is at most
// kMaxVocabularyHeader bytes. None for an empty list (or when not even one word fits).
std::optional<std::string> vocabulary_header(const std::vector<std::string>& vocabulary);

// POSTs the WAV bytes to <API base>transcribir: 200 gives the text, 401 SessionClosed,
// 426 UpdateRequired (after asking app.updates for a check), no status NoConnection at
// once; any other status is retried once after 800 ms and then gives ServiceFailed.
TranscriptionOutcome post_transcription(const App& app, const base::Secret& token,
                                        std::string_view wav, TranscriptionMode mode,
                                        const std::vector<std::string>& vocabulary);

// GET (without a body) or POST of pretty JSON (with one) to the API base followed by
// the path, within 20 s. None when the request failed before a status arrived; the
// status is not judged here.
std::optional<ApiReply> api_request(std::string_view api_base, std::string_view api_path,
                                    const base::Secret* token,
                                    const std::optional<base::JsonValue>& body,
                                    base::Clock& clock = base::system_clock(),
                                    std::stop_token stop = {});

// api_request with the current user's token and the API base; without a token nothing
// is sent and nothing comes back.
std::optional<ApiReply> api_call_with_token(const App& app, std::string_view api_path,
                                            const std::optional<base::JsonValue>& body,
                                            std::stop_token stop = {});

}  // namespace talmora::desktop
