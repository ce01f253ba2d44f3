/*
 * Runs an HTTP server on a loopback port with scripted answers for a signed component list, file
 * downloads, transcriptions and two voice routes, and records what clients asked. The constructor
 * settles the key pair, registers the routes and starts the listening thread; the destructor
 * releases held requests, stops the server and joins that thread. Public methods and route
 * handlers meet in one State: setters fill its scripts, handlers consume them and append to the
 * logs, and getters return copies, with its mutex held around each such access. Handlers let go of
 * the mutex before running a caller's hook or sending file pieces.
 */
#include "talmora/tools/service_standin.hpp"

#include <httplib.h>
#include <sodium.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "talmora/base/crypto.hpp"
#include "talmora/base/json.hpp"
#include "talmora/base/sha256.hpp"

namespace talmora::tools {

namespace {
constexpr std::size_t kPiece = 64 * 1024;

// The cast through unsigned char stops a byte of 0x80 or more from being sign-extended into the
// higher bits. The bytes 80 3E 00 00 give 0x3E80, which is 16000. There is no bounds check:
// wav_problem makes sure of 44 bytes first.
uint32_t le32(std::string_view b, std::size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint32_t le16(std::string_view b, std::size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

// Empty when the body is a 16 kHz mono 16-bit PCM WAV file of one data chunk.
std::string wav_problem(std::string_view wav) {
  if (wav.size() < 44) return "wav: shorter than its header";
  if (wav.substr(0, 4) != "RIFF" || wav.substr(8, 4) != "WAVE" || wav.substr(12, 4) != "fmt " ||
      wav.substr(36, 4) != "data")
    return "wav: not a RIFF/WAVE file with fmt and data";
  if (le32(wav, 16) != 16 || le16(wav, 20) != 1) return "wav: not plain PCM";
  if (le16(wav, 22) != 1) return "wav: not mono";
  // The second field is the byte rate: 16000 samples of one channel and 2 bytes each make 32000 a
  // second.
  if (le32(wav, 24) != 16000 || le32(wav, 28) != 32000) return "wav: not 16 kHz";
  if (le16(wav, 32) != 2 || le16(wav, 34) != 16) return "wav: not 16-bit";
  // The data size excludes the 44 header bytes, the RIFF size only the first 8. One second of
  // sound has 32000 data bytes in a body of 32044, so the fields must hold 32000 and 32036. An
  // extra chunk after the data fails here too.
  if (le32(wav, 40) != wav.size() - 44 || le32(wav, 4) != wav.size() - 8)
    return "wav: sizes do not match the body";
  return "";
}

// The words of the vocabulary header: Base64 of a JSON array of strings.
std::optional<std::vector<std::string>> decode_vocabulary(std::string_view header) {
  auto bytes = base::base64_decode(header);
  if (!bytes) return std::nullopt;
  // An empty array is valid and gives an empty vector; nullopt is kept for bad Base64, bad JSON, a
  // value that is no array, or an item that is no string.
  auto json = base::parse_json(*bytes);
  if (!json || !json->as_array()) return std::nullopt;
  std::vector<std::string> words;
  for (const auto& item : *json->as_array()) {
    if (!item.as_string()) return std::nullopt;
    words.push_back(*item.as_string());
  }
  return words;
}
}  // namespace

// Shared by the caller's threads and the server's. The port and the keys are written before
// requests are served and then only read until the thread is joined, so they need no lock; the
// scripts and logs declared after the mutex do.
struct ServiceStandin::State {
  httplib::Server server;
  int port = 0;
  std::jthread thread;
  std::string public_key;
  std::string secret_key;

  mutable std::mutex mutex;
  // Until a list is set, the list route answers 500.
  int list_status = 500;
  std::string list_body;
  // Keyed by the last segment of the download URL.
  std::map<std::string, std::string> files;
  bool honour_range = true;
  // Taken from the front, one per file request, even when that request then ends in 404 or 416.
  std::deque<FileFault> faults;
  std::function<void()> between_pieces;
  std::vector<Request> requests;
  bool hold_list = false;
  std::condition_variable list_released;

  // Each reply here serves one request, while an entry of replies_by_samples serves every request
  // with that sample count and leaves this queue untouched.
  std::deque<TranscriptionReply> transcription_replies;
  std::map<std::size_t, TranscriptionReply> replies_by_samples;
  std::string expected_token = "token-de-prueba";
  std::optional<std::string> required_version;
  std::vector<TranscriptionRequest> transcriptions;

  std::map<std::string, std::pair<int, std::string>> voice_replies;
  std::vector<std::string> voice_requests;

  void serve_voice(const httplib::Request& req, httplib::Response& res, const std::string& path) {
    std::lock_guard lock(mutex);
    // Logged before the token check, so refused requests appear too. An entry reads "GET voz", or
    // "POST vozretiro " followed by the body when there is one.
    voice_requests.push_back(req.method + " " + path + (req.body.empty() ? "" : " " + req.body));
    if (req.get_header_value("Authorization") != "Bearer " + expected_token) {
      res.status = 401;
      return;
    }
    auto found = voice_replies.find(path);
    auto [status, body] = found != voice_replies.end()
                              ? found->second
                              : std::pair<int, std::string>{200, R"({"aceptado": false})"};
    res.status = status;
    if (!body.empty()) res.set_content(body, "application/json");
  }

  void serve_transcription(const httplib::Request& req, httplib::Response& res) {
    TranscriptionRequest seen;
    seen.authorization = req.get_header_value("Authorization");
    seen.version = req.get_header_value("X-Norquill-App");
    seen.content_type = req.get_header_value("Content-Type");
    seen.mode = req.get_header_value("X-Norquill-Modo");
    if (req.has_header("X-Norquill-Vocabulario"))
      seen.vocabulary_header = req.get_header_value("X-Norquill-Vocabulario");
    // The checks run without the lock, as they touch only the request. The first problem found is
    // kept and the later checks are skipped; it is reported only after the token and version
    // checks.
    seen.problem = wav_problem(req.body);
    if (seen.problem.empty()) seen.samples = (req.body.size() - 44) / 2;
    if (seen.problem.empty() && seen.content_type != "audio/wav")
      seen.problem = "content type is not audio/wav";
    if (seen.problem.empty() && seen.mode != "dictado" && seen.mode != "grabacion")
      seen.problem = "unknown mode";
    if (seen.problem.empty() && seen.vocabulary_header) {
      auto words = decode_vocabulary(*seen.vocabulary_header);
      if (words) {
        seen.vocabulary = std::move(*words);
      } else {
        seen.problem = "vocabulary is not Base64 of a JSON array of strings";
      }
    }

    // Every request is recorded, whatever its answer. The order then decides which refusal wins: a
    // bad token gives 401 even with a wrong version, and a wrong version gives 426 even with a
    // malformed body.
    std::unique_lock lock(mutex);
    transcriptions.push_back(seen);
    if (seen.authorization != "Bearer " + expected_token) {
      res.status = 401;
      return;
    }
    if (required_version && seen.version != *required_version) {
      res.status = 426;
      return;
    }
    if (!seen.problem.empty()) {
      res.status = 400;
      res.set_content(seen.problem, "text/plain");
      return;
    }
    // A reply set for this sample count comes first, then the front of the queue; with neither,
    // the client gets 500.
    TranscriptionReply reply = TranscriptionReply::status_only(500);
    if (auto it = replies_by_samples.find(seen.samples); it != replies_by_samples.end()) {
      reply = it->second;
    } else if (!transcription_replies.empty()) {
      reply = std::move(transcription_replies.front());
      transcription_replies.pop_front();
    }
    // The hook may block or call this object's methods, which lock the same non-recursive mutex,
    // so holding it here could deadlock.
    lock.unlock();

    if (reply.before_reply) reply.before_reply();
    res.status = reply.status;
    if (!reply.cut_after) {
      res.set_content(reply.body, "application/json");
      return;
    }
    // The provider runs after this handler has returned, so it shares ownership of the body
    // instead of pointing into the local reply.
    auto body = std::make_shared<std::string>(reply.body);
    std::size_t cut = std::min(*reply.cut_after, body->size());
    // The full size is announced but only `cut` bytes are sent. With a body of 20 bytes and a cut
    // of 8, the first call writes 8 bytes, the second sees offset 8 and returns false, and httplib
    // drops the connection with 12 bytes missing.
    res.set_content_provider(body->size(), "application/json",
                             [body, cut](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (offset >= cut) return false;
                               sink.write(body->data() + offset, cut - offset);
                               return true;
                             });
  }

  void serve_list(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mutex);
    // Recorded before waiting, so a caller can see that the request has arrived while its answer
    // is held. Status and body are read after the wait, so a list set in the meantime is the one
    // sent.
    requests.push_back({req.path, req.get_header_value("Range")});
    list_released.wait(lock, [this] { return !hold_list; });
    res.status = list_status;
    res.set_content(list_body, "application/json");
  }

  void serve_file(const httplib::Request& req, httplib::Response& res) {
    // httplib answers Range requests by itself (and does so even for a 200); the
    // tests decide here what a Range gets, so its own handling is switched off.
    // The request object is not const in the server, only in this signature.
    std::string range = req.get_header_value("Range");
    const_cast<httplib::Request&>(req).ranges.clear();

    std::unique_lock lock(mutex);
    requests.push_back({req.path, range});
    std::optional<FileFault> fault;
    if (!faults.empty()) {
      fault = faults.front();
      faults.pop_front();
    }
    auto it = files.find(std::string(req.matches[1]));
    if (fault && fault->status != 0) {
      res.status = fault->status;
      return;
    }
    if (it == files.end()) {
      res.status = 404;
      return;
    }
    // Content, hook and range setting are copied under the lock; later changes through the setters
    // do not affect a download already under way.
    auto content = std::make_shared<std::string>(it->second);
    auto hook = between_pieces;
    bool honour = honour_range;
    lock.unlock();

    std::size_t from = 0;
    res.status = 200;
    // Only the open form "bytes=N-" is honoured; other forms get the whole file with 200. The 7
    // characters taken off are "bytes=" and the final dash, so "bytes=100-" yields "100".
    if (honour && range.starts_with("bytes=") && range.ends_with("-")) {
      from = std::stoull(range.substr(6, range.size() - 7));
      // A start at the very end has nothing left to send and also gets 416, as does "bytes=0-" on
      // an empty file.
      if (from >= content->size()) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(content->size()));
        return;
      }
      // For a file of 100 bytes and "bytes=40-" the header says "bytes 40-99/100" and 60 bytes
      // follow.
      res.status = 206;
      res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" +
                                          std::to_string(content->size() - 1) + "/" +
                                          std::to_string(content->size()));
    }
    std::size_t length = content->size() - from;
    if (length == 0) {
      // A provider of no bytes would leave the reply without a length.
      res.set_content("", "application/octet-stream");
      return;
    }
    std::optional<std::size_t> cut = fault ? fault->cut_after : std::nullopt;
    // Offsets count from the start of this reply, not of the file, and so does the cut. With
    // 200000 bytes, a start at 65536 and a cut at 100000, the calls send 65536 bytes, then 34464,
    // then return false, which breaks the connection short of the announced 134464.
    res.set_content_provider(
        length, "application/octet-stream",
        [content, from, cut, hook](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (cut && offset >= *cut) return false;
          std::size_t n = std::min(kPiece, content->size() - from - offset);
          if (cut) n = std::min(n, *cut - offset);
          // Runs before each piece but the first, on the server's thread and without the lock, so
          // it may sleep or call the setters.
          if (offset > 0 && hook) hook();
          sink.write(content->data() + from + offset, n);
          return true;
        });
  }
};

ServiceStandin::ServiceStandin() : ServiceStandin(std::string()) {}

// An empty key asks for a fresh pair. A given key must have libsodium's 64-byte form, which
// carries the public key, so the public half is taken from it rather than passed separately.
ServiceStandin::ServiceStandin(std::string secret_key) : state_(std::make_unique<State>()) {
  base::ensure_sodium();
  state_->public_key.resize(crypto_sign_PUBLICKEYBYTES);
  auto* public_key = reinterpret_cast<unsigned char*>(state_->public_key.data());
  if (secret_key.empty()) {
    state_->secret_key.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(public_key, reinterpret_cast<unsigned char*>(state_->secret_key.data()));
  } else {
    if (secret_key.size() != crypto_sign_SECRETKEYBYTES) {
      throw std::invalid_argument("an Ed25519 secret key has 64 bytes");
    }
    state_->secret_key = std::move(secret_key);
    crypto_sign_ed25519_sk_to_pk(public_key,
                                 reinterpret_cast<unsigned char*>(state_->secret_key.data()));
  }
  // The routes capture the heap-allocated State, which stays in place until the destructor has
  // joined the server's thread.
  State* s = state_.get();
  s->server.Get("/v1/componentes", [s](const httplib::Request& req, httplib::Response& res) {
    s->serve_list(req, res);
  });
  s->server.Get(
      R"(/descargas/c/([^/]*))",
      [s](const httplib::Request& req, httplib::Response& res) { s->serve_file(req, res); });
  s->server.Post("/v1/transcribir", [s](const httplib::Request& req, httplib::Response& res) {
    s->serve_transcription(req, res);
  });
  s->server.Get("/v1/voz", [s](const httplib::Request& req, httplib::Response& res) {
    s->serve_voice(req, res, "voz");
  });
  s->server.Post("/v1/vozretiro", [s](const httplib::Request& req, httplib::Response& res) {
    s->serve_voice(req, res, "vozretiro");
  });
  // The system picks a free port, and binding happens before the thread starts, so api_base is
  // right as soon as the constructor returns. Waiting for is_running keeps a quick destruction
  // from calling stop before the server listens.
  s->port = s->server.bind_to_any_port("127.0.0.1");
  s->thread = std::jthread([s] { s->server.listen_after_bind(); });
  while (!s->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Held list requests are released first, since a handler still waiting would keep the join from
// finishing. The key is wiped only once no handler can be running.
ServiceStandin::~ServiceStandin() {
  hold_list_replies(false);
  state_->server.stop();
  state_->thread.join();
  sodium_memzero(state_->secret_key.data(), state_->secret_key.size());
}

std::string ServiceStandin::api_base() const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + "/v1/";
}

std::string ServiceStandin::public_key_base64() const {
  return base::base64_encode(state_->public_key);
}

std::string ServiceStandin::sign_base64(std::string_view datos) const {
  std::string sig(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(datos.data()), datos.size(),
                       reinterpret_cast<const unsigned char*>(state_->secret_key.data()));
  return base::base64_encode(sig);
}

// The list travels as a quoted JSON string, not as a nested object, so the signature covers the
// exact bytes the client has after unquoting. Signing takes no lock; set_list_reply then stores
// status and body together.
void ServiceStandin::set_list(std::string datos) {
  std::string body =
      "{\"datos\": " + base::json_quote(datos) + ", \"firma\": \"" + sign_base64(datos) + "\"}";
  set_list_reply(200, std::move(body));
}

void ServiceStandin::set_list_reply(int status, std::string body) {
  std::lock_guard lock(state_->mutex);
  state_->list_status = status;
  state_->list_body = std::move(body);
}

// The flag changes under the mutex so that a waiting handler cannot miss it, and notify_all wakes
// every held request, not just one.
void ServiceStandin::hold_list_replies(bool hold) {
  {
    std::lock_guard lock(state_->mutex);
    state_->hold_list = hold;
  }
  state_->list_released.notify_all();
}

std::string ServiceStandin::add_file(std::string content) {
  // The digest must be taken before the content is moved away. Adding the same content twice
  // leaves a single entry.
  std::string digest = base::to_hex(base::sha256(content));
  add_file_as(digest, std::move(content));
  return digest;
}

// The digest is not compared with the content, so a caller can serve a body that does not match
// its name.
void ServiceStandin::add_file_as(std::string digest, std::string content) {
  std::lock_guard lock(state_->mutex);
  state_->files[std::move(digest)] = std::move(content);
}

void ServiceStandin::set_honour_range(bool honour) {
  std::lock_guard lock(state_->mutex);
  state_->honour_range = honour;
}

void ServiceStandin::push_file_fault(FileFault fault) {
  std::lock_guard lock(state_->mutex);
  state_->faults.push_back(fault);
}

void ServiceStandin::set_between_pieces(std::function<void()> hook) {
  std::lock_guard lock(state_->mutex);
  state_->between_pieces = std::move(hook);
}

std::vector<ServiceStandin::Request> ServiceStandin::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

std::size_t ServiceStandin::list_requests() const {
  std::lock_guard lock(state_->mutex);
  std::size_t n = 0;
  // Each comparison adds 0 or 1. Requests still held by serve_list are counted, as they are logged
  // before the wait.
  for (const auto& r : state_->requests) n += r.path == "/v1/componentes";
  return n;
}

// Counts attempts, including those answered with 404, 416 or a fault.
std::size_t ServiceStandin::file_requests() const {
  std::lock_guard lock(state_->mutex);
  std::size_t n = 0;
  for (const auto& r : state_->requests) n += r.path.starts_with("/descargas/c/");
  return n;
}

ServiceStandin::TranscriptionReply ServiceStandin::TranscriptionReply::text(
    std::string_view texto) {
  TranscriptionReply reply;
  reply.body = "{\"texto\": " + base::json_quote(texto) + "}";
  return reply;
}

ServiceStandin::TranscriptionReply ServiceStandin::TranscriptionReply::status_only(int status) {
  TranscriptionReply reply;
  reply.status = status;
  return reply;
}

void ServiceStandin::push_transcription_reply(TranscriptionReply reply) {
  std::lock_guard lock(state_->mutex);
  state_->transcription_replies.push_back(std::move(reply));
}

// Replaces an earlier reply for the same count. Samples are the data bytes halved, so one second
// of sound is 16000.
void ServiceStandin::set_transcription_reply_for_samples(std::size_t samples,
                                                         TranscriptionReply reply) {
  std::lock_guard lock(state_->mutex);
  state_->replies_by_samples[samples] = std::move(reply);
}

void ServiceStandin::set_expected_token(std::string token) {
  std::lock_guard lock(state_->mutex);
  state_->expected_token = std::move(token);
}

// With nullopt the version check is off.
void ServiceStandin::set_required_version(std::optional<std::string> version) {
  std::lock_guard lock(state_->mutex);
  state_->required_version = std::move(version);
}

std::vector<ServiceStandin::TranscriptionRequest> ServiceStandin::transcription_requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->transcriptions;
}

// The path is "voz" or "vozretiro", without "/v1/". The reply stays until replaced, and an empty
// body sends the status alone.
void ServiceStandin::set_voice_reply(std::string_view path, int status, std::string body) {
  std::lock_guard lock(state_->mutex);
  state_->voice_replies[std::string(path)] = {status, std::move(body)};
}

std::vector<std::string> ServiceStandin::voice_requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->voice_requests;
}

}  // namespace talmora::tools
