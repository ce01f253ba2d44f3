#pragma once
// A stand-in of the maker's service for tests. It listens on 127.0.0.1 on a port
// the system picks, signs the component list with a key pair made at start (or one
// given), serves component files by their digest, and fails on demand: any status for
// the list, statuses and cut bodies for files, Range requests honoured or ignored. Its
// transcription endpoint checks each request (WAV format, token, version, mode,
// vocabulary) and answers scripted replies.
//
// Thread safety: the set-up calls may come from any thread while requests run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talmora::tools {

class ServiceStandin {
 public:
  ServiceStandin();
  // Signs with this Ed25519 secret key (64 bytes) instead of a key pair made at start;
  // throws std::invalid_argument for a key of another length.
  explicit ServiceStandin(std::string secret_key);
  ~ServiceStandin();
  ServiceStandin(const ServiceStandin&) = delete;
  ServiceStandin& operator=(const ServiceStandin&) = delete;

  // "http://127.0.0.1:<port>/v1/"
  std::string api_base() const;
  // The verifying key of the list, 32 bytes in standard Base64.
  std::string public_key_base64() const;
  // The signature of exactly these bytes, in standard Base64.
  std::string sign_base64(std::string_view datos) const;

  // The list reply becomes {"datos": datos, "firma": its signature}.
  void set_list(std::string datos);
  // The list reply becomes exactly this status and body.
  void set_list_reply(int status, std::string body);

  // While held, list requests wait for their reply (they are still counted).
  void hold_list_replies(bool hold);

  // Serves the bytes under their own SHA-256 digest; returns the digest (lower-case hex).
  std::string add_file(std::string content);
  // Serves the bytes under a digest chosen by the test.
  void add_file_as(std::string digest, std::string content);

  // When false, a Range header is ignored and the whole file comes with 200.
  void set_honour_range(bool honour);

  // What the next file request gets instead of its normal answer (one per request,
  // in order): a status with an empty body, or the normal answer cut after some bytes
  // of body, the connection then closed.
  struct FileFault {
    int status = 0;
    std::optional<std::size_t> cut_after;
  };
  void push_file_fault(FileFault fault);

  // Called between pieces of a file body (64 KiB each), e.g. to move a manual clock.
  void set_between_pieces(std::function<void()> hook);

  struct Request {
    std::string path;
    std::string range;  // the Range header, empty when absent
  };
  std::vector<Request> requests() const;
  std::size_t list_requests() const;
  std::size_t file_requests() const;

  // --- POST /v1/transcribir ---

  // One answer to a transcription request. `before_reply` runs on the server's thread
  // before the answer goes out (a slow reply waits there); `cut_after` announces the
  // whole body but sends only that many bytes and closes the connection.
  struct TranscriptionReply {
    int status = 200;
    std::string body;
    std::optional<std::size_t> cut_after;
    std::function<void()> before_reply;

    // 200 with {"texto": text}.
    static TranscriptionReply text(std::string_view texto);
    static TranscriptionReply status_only(int status);
  };
  // Scripted answers, used in order. A request whose piece length has an answer of its
  // own (by sample count) takes that one instead. Without any, a request gets 500.
  void push_transcription_reply(TranscriptionReply reply);
  void set_transcription_reply_for_samples(std::size_t samples, TranscriptionReply reply);
  // Requests whose Authorization is not "Bearer " and this token get 401 (default
  // "token-de-prueba").
  void set_expected_token(std::string token);
  // Requests whose X-Norquill-App differs get 426 (default: any version is accepted).
  void set_required_version(std::optional<std::string> version);

  // What the stand-in saw of each transcription request, in order. A request with a
  // bad WAV, mode or vocabulary header is answered 400 with `problem` as its body.
  struct TranscriptionRequest {
    std::string authorization;
    std::string version;
    std::string content_type;
    std::string mode;
    std::optional<std::string> vocabulary_header;
    std::vector<std::string> vocabulary;  // decoded from the header
    std::size_t samples = 0;              // 16-bit samples in the WAV's data chunk
    std::string problem;                  // empty when every check passed
  };
  std::vector<TranscriptionRequest> transcription_requests() const;

  // --- GET /v1/voz and POST /v1/vozretiro (the voice-donation consent) ---
  // Each path answers its scripted status and JSON body (default 200 with
  // {"aceptado": false}); a wrong token gets 401. Every request is recorded as
  // "<METHOD> <path> <body>".
  void set_voice_reply(std::string_view path, int status, std::string body);
  std::vector<std::string> voice_requests() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace talmora::tools
