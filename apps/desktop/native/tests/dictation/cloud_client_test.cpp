/*
 * Checks how a transcription request or a plain API call turns into an outcome, by running the
 * client against a local HTTP service whose replies the tests set up beforehand. The CloudClient
 * fixture gives the client an App that points to that service, to a clock the test controls and to
 * a counter of update checks. After a call, the tests compare the outcome with what the service
 * recorded, such as headers, sample counts and the number of attempts. A reply has to be set
 * before the call that will receive it. The later tests cover the vocabulary header and the
 * generic JSON calls, with account files written to a temporary directory.
 */
#include "talmora/desktop/dictation/cloud_client.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <latch>
#include <thread>

#include "../settings/temp_app.hpp"
#include "talmora/base/child_process.hpp"
#include "talmora/base/crypto.hpp"
#include "talmora/base/loopback_port.hpp"
#include "talmora/desktop/actualizacion/update_check_requester.hpp"
#include "talmora/tools/service_standin.hpp"

namespace talmora::desktop {
namespace {

using namespace std::chrono_literals;
using Kind = TranscriptionOutcome::Kind;
using Reply = tools::ServiceStandin::TranscriptionReply;

// A manual clock whose sleeps return at once after moving the time on; it records them.
class SleepRecordingClock final : public base::ManualClock {
 public:
  // Advancing by the requested time keeps any deadline read from this clock consistent with the
  // pauses, so the retry pause costs no real time and its length can still be checked.
  bool sleep_for(Duration d, std::stop_token = {}) override {
    sleeps.push_back(d);
    advance(d);
    return true;
  }
  std::vector<Duration> sleeps;
};

class CountingUpdates final : public UpdateCheckRequester {
 public:
  void request_update_check() override { ++requests; }
  std::atomic<int> requests{0};
};

// A WAV file of n silent samples at 16 kHz, mono, 16-bit.
std::string wav_of(std::size_t n) {
  // Appends the low bytes of v, least significant first, as WAV requires: 16000 in 4 bytes is 80
  // 3e 00 00.
  auto le = [](std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  std::string w = "RIFF";
  // The RIFF size counts what follows its own field: 36 bytes of header plus 2 bytes a sample. For
  // 1600 samples that is 3236, in a file of 3244 bytes.
  le(w, static_cast<uint32_t>(36 + 2 * n), 4);
  w += "WAVEfmt ";
  le(w, 16, 4);
  le(w, 1, 2);
  le(w, 1, 2);
  le(w, 16000, 4);
  // Bytes per second, which must agree with the other fields: 16000 samples of 2 bytes. The 2 and
  // 16 after it are the bytes per sample frame and the bits per sample.
  le(w, 32000, 4);
  le(w, 2, 2);
  le(w, 16, 2);
  w += "data";
  le(w, static_cast<uint32_t>(2 * n), 4);
  w.append(2 * n, '\0');
  return w;
}

// app_ keeps plain pointers to clock_ and updates_. It is declared last, so it is destroyed first
// and those pointers stay valid for its whole life.
class CloudClient : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.clock = &clock_;
    app_.updates = &updates_;
    app_.service_api_base = service_.api_base();
  }
  // Sends 1600 samples, a tenth of a second of silence. The tests look at the outcome and the
  // request, so the content of the audio does not matter.
  TranscriptionOutcome post(std::vector<std::string> vocabulary = {},
                            TranscriptionMode mode = TranscriptionMode::kDictation) {
    return post_transcription(app_, token_, wav_of(1600), mode, vocabulary);
  }

  tools::ServiceStandin service_;
  SleepRecordingClock clock_;
  CountingUpdates updates_;
  base::Secret token_{std::string("token-de-prueba")};
  App app_;
};

// The table fixes the retry rule: an error status other than 401 and 426 gets one more attempt
// after 800 ms, and the second answer is final. A 200 with an unusable body, a refused session or
// version, and a cut connection end the call at once.
TEST_F(CloudClient, EveryOutcomeAndTheRetryRule) {
  struct Case {
    const char* name;
    std::vector<Reply> replies;
    Kind kind;
    std::string text;
    std::size_t requests;
    std::size_t pauses;  // of 800 ms before the second attempt
    int update_checks = 0;
  };
  const std::vector<Case> cases = {
      {"text", {Reply::text("hola \"mundo\"")}, Kind::kOk, "hola \"mundo\"", 1, 0},
      // A 200 without a string "texto" is the service's failure, never an empty text.
      {"garbage body", {{200, "<html>", {}, {}}}, Kind::kServiceFailed, "", 1, 0},
      {"texto not a string", {{200, R"({"texto": 5})", {}, {}}}, Kind::kServiceFailed, "", 1, 0},
      {"no texto", {{200, R"({"text": "hola"})", {}, {}}}, Kind::kServiceFailed, "", 1, 0},
      {"empty texto", {{200, R"({"texto": ""})", {}, {}}}, Kind::kOk, "", 1, 0},
      {"401", {Reply::status_only(401)}, Kind::kSessionClosed, "", 1, 0},
      {"426", {Reply::status_only(426)}, Kind::kUpdateRequired, "", 1, 0, 1},
      {"500 then 200", {Reply::status_only(500), Reply::text("bien")}, Kind::kOk, "bien", 2, 1},
      {"503 twice",
       {Reply::status_only(503), Reply::status_only(503)},
       Kind::kServiceFailed,
       "",
       2,
       1},
      {"400 is retried too",
       {Reply::status_only(400), Reply::status_only(429)},
       Kind::kServiceFailed,
       "",
       2,
       1},
      {"500 then 401",
       {Reply::status_only(500), Reply::status_only(401)},
       Kind::kSessionClosed,
       "",
       2,
       1},
      {"cut body", {{200, R"({"texto": "cortado"})", 5, {}}}, Kind::kNoConnection, "", 1, 0},
      {"500 then cut",
       {Reply::status_only(500), {200, R"({"texto": "x"})", 3, {}}},
       Kind::kNoConnection,
       "",
       2,
       1},
  };
  // The service keeps the requests of all the rows, so the count before a row is subtracted from
  // the count after it.
  std::size_t seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock_.sleeps.clear();
    updates_.requests = 0;
    // The queue is shared by the rows. Each row lists as many replies as the requests it expects;
    // a reply left over would answer the first request of the next row.
    for (const auto& r : c.replies) service_.push_transcription_reply(r);
    auto outcome = post();
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.text, c.text);
    auto requests = service_.transcription_requests().size();
    EXPECT_EQ(requests - seen, c.requests);
    seen = requests;
    // Builds a vector of c.pauses entries of 800 ms, so this checks both how many pauses there
    // were and their length. With 0 pauses it is empty.
    EXPECT_EQ(clock_.sleeps, std::vector<base::Clock::Duration>(c.pauses, 800ms));
    EXPECT_EQ(updates_.requests, c.update_checks);
  }
}

TEST_F(CloudClient, RefusedTokenAndRefusedVersionComeFromTheService) {
  service_.set_expected_token("otro");
  EXPECT_EQ(post().kind, Kind::kSessionClosed);
  // The right token is restored first, so the second refusal can come from the version alone. The
  // single update check counted below also shows that the closed session asked for none.
  service_.set_expected_token("token-de-prueba");
  service_.set_required_version("9.9.9");
  EXPECT_EQ(post().kind, Kind::kUpdateRequired);
  EXPECT_EQ(updates_.requests, 1);
}

TEST_F(CloudClient, SendsTheHeadersAndTheWavAsTheServiceExpects) {
  service_.push_transcription_reply(Reply::text("uno"));
  service_.push_transcription_reply(Reply::text("dos"));
  // An accent, quotes and a backslash are the characters that JSON escaping or the Base64 step
  // could damage. The service decodes the header, and the test compares the words it got back.
  ASSERT_TRUE(post({"Losartán", "dice \"sí\"", "C:\\ruta"}).ok());
  ASSERT_TRUE(post({}, TranscriptionMode::kRecording).ok());

  auto seen = service_.transcription_requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].problem, "");
  EXPECT_EQ(seen[0].authorization, "Bearer token-de-prueba");
  EXPECT_EQ(seen[0].version, "0.1.0");  // nothing stored yet
  EXPECT_EQ(seen[0].content_type, "audio/wav");
  EXPECT_EQ(seen[0].mode, "dictado");
  EXPECT_EQ(seen[0].samples, 1600u);
  EXPECT_EQ(seen[0].vocabulary, (std::vector<std::string>{"Losartán", "dice \"sí\"", "C:\\ruta"}));
  EXPECT_EQ(seen[1].mode, "grabacion");
  // An empty vocabulary leaves the header out altogether instead of sending an encoded empty list.
  EXPECT_EQ(seen[1].vocabulary_header, std::nullopt);
}

TEST_F(CloudClient, ALongPieceGoesWhole) {
  // The reply is tied to a request of exactly 1,920,000 samples, so this text comes back only if
  // the two minutes arrive in one request.
  service_.set_transcription_reply_for_samples(120 * 16000, Reply::text("dos minutos"));
  auto outcome =
      post_transcription(app_, token_, wav_of(120 * 16000), TranscriptionMode::kDictation, {});
  EXPECT_EQ(outcome.text, "dos minutos");
}

TEST_F(CloudClient, ASlowServiceTimesOutAfter150SecondsOnTheClock) {
  // The latches live as long as the server's handler that waits on them.
  auto arrived = std::make_shared<std::latch>(1);
  auto release = std::make_shared<std::latch>(1);
  // The handler reports that the request has arrived and then holds the reply back, so the client
  // is surely waiting when the clock starts to move.
  service_.push_transcription_reply({200, R"({"texto": "tarde"})", {}, [arrived, release] {
                                       arrived->count_down();
                                       release->wait();
                                     }});
  std::atomic<bool> returned{false};
  std::jthread mover([&] {
    arrived->wait();
    clock_.advance(149s);
    std::this_thread::sleep_for(1500ms);  // the client looks at the clock about once a second
    EXPECT_FALSE(returned) << "gave up before 150 s";
    // This brings the total to 151 s, past the limit of 150. The step to 149 s before it proves
    // that the client does not give up early.
    clock_.advance(2s);
  });
  auto outcome = post();
  returned = true;
  // Must come after post() returns. Released earlier, the service could answer in time; not
  // released at all, its handler would stay blocked.
  release->count_down();
  EXPECT_EQ(outcome.kind, Kind::kNoConnection);
  EXPECT_EQ(service_.transcription_requests().size(), 1u);  // no second attempt
}

TEST_F(CloudClient, AddressesOtherThanHttpsOrLoopbackAreRefusedBeforeConnecting) {
  // Plain http to a documentation address: refused before any connection is tried
  // (the manual clock never moves, so a connection attempt would hang the test).
  app_.service_api_base = "http://192.0.2.10/v1/";
  EXPECT_EQ(post().kind, Kind::kNoConnection);
  // The same refusal is checked on the generic call, which does not go through post_transcription.
  EXPECT_EQ(api_request(app_.service_api_base, "voz", &token_, std::nullopt, clock_), std::nullopt);
  EXPECT_TRUE(service_.transcription_requests().empty());
}

TEST_F(CloudClient, ServerUnreachableIsNoConnectionAfterOneAttempt) {
  auto port = base::pick_loopback_port();
  ASSERT_TRUE(port.ok());
  app_.service_api_base = "http://127.0.0.1:" + std::to_string(*port) + "/v1/";
  EXPECT_EQ(post().kind, Kind::kNoConnection);
  EXPECT_TRUE(clock_.sleeps.empty());
}

TEST_F(CloudClient, ASelfSignedHttpsServerIsRefused) {
  auto dir =
      std::filesystem::temp_directory_path() / ("talmora-selfsigned-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
  std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  auto port = base::pick_loopback_port();
  ASSERT_TRUE(port.ok());
  // With exec the shell is replaced by openssl, so the pid of the child process is that of the
  // server itself.
  std::string serve = "exec openssl s_server -quiet -accept 127.0.0.1:" + std::to_string(*port) +
                      " -cert " + cert + " -key " + key + " -www";
  auto server = base::ChildProcess::start({"/bin/sh", {"-c", serve}, {}});
  ASSERT_TRUE(server.ok()) << server.error().message;
  // Wait (in real time, briefly) until the server listens.
  bool listening = false;
  // Waits up to 200 × 50 ms, which is 10 s. Without this check the test could pass merely because
  // nothing was listening yet, since that gives kNoConnection as well.
  for (int i = 0; i < 200 && !listening; ++i) {
    listening = base::loopback_listener_owner(*port, server->pid()) == base::ListenerOwner::kGroup;
    if (!listening) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(listening);

  app_.service_api_base = "https://127.0.0.1:" + std::to_string(*port) + "/v1/";
  EXPECT_EQ(post().kind, Kind::kNoConnection);
  EXPECT_EQ(api_request(app_.service_api_base, "voz", nullptr, std::nullopt, clock_), std::nullopt);
  std::filesystem::remove_all(dir);
}

TEST(VocabularyHeader, Base64OfCompactJsonCappedAt4KiB) {
  EXPECT_EQ(vocabulary_header({}), std::nullopt);
  EXPECT_EQ(vocabulary_header({"hola"}), base::base64_encode(R"(["hola"])"));
  EXPECT_EQ(vocabulary_header({"a\"b", "c\\d", "e"}),
            base::base64_encode(R"(["a\"b","c\\d","e"])"));

  // 150 words of 30 bytes: the JSON is about 4.9 KB, its Base64 about 6.5 KB.
  std::vector<std::string> many;
  for (int i = 0; i < 150; ++i)
    many.push_back("palabra-larga-de-prueba-" + std::to_string(1000 + i));
  // Each of these words takes 31 bytes of JSON with its quotes and comma, so k words take 31k + 1.
  // Under a cap of 4096 characters, 99 words fit exactly (3070 bytes, 4096 in Base64) and 100 do
  // not (4136).
  auto header = vocabulary_header(many);
  ASSERT_TRUE(header);
  EXPECT_LE(header->size(), kMaxVocabularyHeader);
  auto decoded = base::parse_json(*base::base64_decode(*header));
  ASSERT_TRUE(decoded && decoded->as_array());
  const auto& kept = *decoded->as_array();
  // Words are dropped from the end only, and only as many as needed.
  ASSERT_LT(kept.size(), many.size());
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(*kept[i].as_string(), many[i]);
  // Encoding one word more than was kept must go over the cap, which proves that no word was
  // dropped needlessly.
  std::vector<std::string> one_more(many.begin(), many.begin() + kept.size() + 1);
  EXPECT_GT(base::base64_encode(
                base::write_json_compact(base::JsonArray(one_more.begin(), one_more.end())))
                .size(),
            kMaxVocabularyHeader);

  // Here not even the first word fits: 4004 bytes of JSON become 5340 in Base64. The result is no
  // header, not a shortened word or an empty list.
  EXPECT_EQ(vocabulary_header({std::string(4000, 'x')}), std::nullopt);
}

class ApiRequests : public test_support::TempAppTest {
 protected:
  void SetUp() override {
    TempAppTest::SetUp();
    app_.clock = &clock_;
    app_.service_api_base = service_.api_base();
    app_.paths.config_dir = root_ / "config";
  }
  // The token is pasted into the JSON as it is, so it must not contain quotes or backslashes. The
  // file is left readable and writable by its owner alone.
  void write_account(const std::string& token) {
    put(*app_.paths.config_dir / "cuenta.json", R"({"usuario": "ana", "token": ")" + token + "\"}");
    ::chmod((*app_.paths.config_dir / "cuenta.json").c_str(), 0600);
  }
  tools::ServiceStandin service_;
  base::ManualClock clock_;
};

TEST_F(ApiRequests, GetAndPostReturnStatusAndJsonBody) {
  service_.set_list_reply(200, R"({"estado": "ok"})");
  base::Secret token(std::string("token-de-prueba"));
  auto got = api_request(app_.service_api_base, "componentes", &token, std::nullopt, clock_);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(base::write_json_compact(got->body), R"({"estado":"ok"})");

  // A POST whose reply is not JSON: the status passes unjudged with a null body.
  auto posted = api_request(app_.service_api_base, "transcribir", &token,
                            base::JsonValue(base::JsonObject{{"a", 1}}), clock_);
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 400);
  EXPECT_TRUE(posted->body.is_null());
  auto seen = service_.transcription_requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].content_type, "application/json; charset=utf-8");
  EXPECT_EQ(seen[0].authorization, "Bearer token-de-prueba");
}

TEST_F(ApiRequests, CallWithTokenNeedsAnAccount) {
  // A good reply is ready before the call, so the nullopt below can only mean that the client
  // stopped for lack of an account. The count of 0 confirms it.
  service_.set_list_reply(200, "[]");
  EXPECT_EQ(api_call_with_token(app_, "componentes", std::nullopt), std::nullopt);
  EXPECT_EQ(service_.list_requests(), 0u);

  write_account("secreto");
  auto token = load_access_token(app_);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->reveal(), "secreto");
  auto got = api_call_with_token(app_, "componentes", std::nullopt);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(service_.list_requests(), 1u);

  // An account file with an empty token counts as having no token, so callers need not check for
  // an empty string.
  write_account("");
  EXPECT_EQ(load_access_token(app_), std::nullopt);
}

}  // namespace
}  // namespace talmora::desktop
