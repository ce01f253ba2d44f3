#include "talmora/desktop/componentes/component_manifest.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "component_fixture.hpp"
#include "talmora/base/crypto.hpp"

namespace talmora::desktop {
namespace {

using test_support::ComponentTest;
using test_support::kSupport;

// No file is hashed in these tests, so a digest needs only the right form: 64 lower-case
// hexadecimal digits.
const std::string kDigest(64, 'a');

// The same text is expected for a failed signature and for a signed but malformed list, so a match
// does not tell which of the two checks refused.
std::string invalid_text() {
  return std::string("La lista de descargas no es válida. Escriba a ") + kSupport + ".";
}

// Dots are refused only when they make up a whole path part: "a..b/..c" passes, because neither
// "a..b" nor "..c" equals "." or "..", while "a/./b" fails.
TEST(FileEntryChecks, RefusesEscapingOrOddPathsAndBadDigests) {
  struct Case {
    std::string ruta;
    std::string sha256;
    bool invalid;
  };
  // Each refused row breaks either the path or the digest and keeps the other valid, so the
  // refusal has one cause. The length 13 in the NUL row counts the 10 characters of modelo.bin,
  // the NUL and ".x"; without it the string would end at the NUL and become a valid name.
  const std::vector<Case> cases = {
      // accepted
      {"modelo.gguf", kDigest, false},
      {"jre/bin/javaw.exe", kDigest, false},
      {"carpeta con tilde/ñandú/árbol.bin", kDigest, false},
      {"a..b/..c", kDigest, false},
      // absolute, empty, escaping
      {"", kDigest, true},
      {"/etc/passwd", kDigest, true},
      {"../fuera.bin", kDigest, true},
      {"a/../../fuera.bin", kDigest, true},
      {"a/./b", kDigest, true},
      {".", kDigest, true},
      {"a//b", kDigest, true},
      {"a/b/", kDigest, true},
      // drive letters, Windows separators, alternate streams
      {"C:/Windows/x.dll", kDigest, true},
      {"a\\b", kDigest, true},
      {"archivo.txt:flujo", kDigest, true},
      // the digest: exactly 64 lower-case hexadecimal digits
      {"ok.bin", std::string(63, 'a'), true},
      {"ok.bin", std::string(65, 'a'), true},
      {"ok.bin", std::string(64, 'A'), true},
      {"ok.bin", std::string(63, 'a') + "g", true},
      {"ok.bin", std::string(60, 'a') + "/../", true},
      // control characters: a NUL would make the system see a shorter name
      {std::string("modelo.bin\0.x", 13), kDigest, true},
      {"a\nb", kDigest, true},
      {"a\tb", kDigest, true},
      {"a/\x1f", kDigest, true},
      {"a\x7f", kDigest, true},
  };
  for (const auto& c : cases) {
    // Size and executable flag stay fixed at 1 and false, which leaves the path and the digest as
    // the only inputs that vary.
    EXPECT_EQ(invalid_file_entry({c.ruta, 1, c.sha256, false}), c.invalid)
        << c.ruta << " " << c.sha256;
  }
}

// A version must work as a single folder name, so separators, colons, dot names and control
// characters are refused, while spaces and non-ASCII letters pass.
TEST(VersionChecks, RefusesNamesThatCannotBeAFolder) {
  for (std::string ok : {"1.0.3", "2024-05", "v1 beta", "ñ"})
    EXPECT_FALSE(invalid_version(ok)) << ok;
  for (std::string bad : {"", ".", "..", "1/2", "c:", "1\\2", "2.0\n", "\x01", "1\x7f"})
    EXPECT_TRUE(invalid_version(bad)) << bad;
  // This case cannot join the loop above, where strings are built from plain literals and end at
  // the first NUL. The length 6 is "2.0", the NUL and "-x".
  EXPECT_TRUE(invalid_version(std::string("2.0\0-x", 6)));
}

// The root is the address without its last path part, however many slashes follow it: "api/v1//"
// becomes "api/", not "api/v1/".
TEST(ServiceSettings, RootDropsTheApiVersionAndEnvironmentOverridesTheAddress) {
  EXPECT_EQ(service_root("https://s.example/v1/"), "https://s.example/");
  EXPECT_EQ(service_root("https://s.example/api/v1//"), "https://s.example/api/");
  EXPECT_EQ(service_root("http://127.0.0.1:9/v1"), "http://127.0.0.1:9/");

  // The environment is passed in as a lookup function, so the test neither depends on the real
  // variables of the process nor changes them.
  auto none = [](const char*) -> std::optional<std::string> { return std::nullopt; };
  auto set = [](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "TALMORA_SERVICE_URL") return "http://127.0.0.1:5/v1/";
    return std::nullopt;
  };
  // The built-in address is checked by its shape alone, so the host can change without touching
  // this test. The "/v1/" ending matters because service_root drops that part.
  ComponentService built = default_component_service(none);
  EXPECT_TRUE(built.api_base.starts_with("https://")) << built.api_base;
  EXPECT_TRUE(built.api_base.ends_with("/v1/")) << built.api_base;
  EXPECT_FALSE(built.support_email.empty());
  // An address from the environment comes back unchanged, including its plain http scheme.
  EXPECT_EQ(default_component_service(set).api_base, "http://127.0.0.1:5/v1/");
}

class SignedListTest : public ComponentTest {
 protected:
  // Returns a copy, so a test can change the key or the address without affecting the fixture's
  // own settings.
  ComponentService service() const { return components_->service(); }

  // The list travels as a JSON string, not as a nested object, so the reader gets back the exact
  // bytes that were signed. The signature is inserted without escaping and must therefore hold no
  // quote or backslash.
  std::string reply(std::string_view datos, std::string_view firma) const {
    return "{\"datos\":" + base::json_quote(datos) + ",\"firma\":\"" + std::string(firma) + "\"}";
  }
  // Signs the list text before it is escaped, so the signature covers the decoded value of datos
  // and not the envelope around it.
  std::string signed_reply(std::string_view datos) const {
    return reply(datos, standin_.sign_base64(datos));
  }
};

TEST_F(SignedListTest, ReadsAVerifiedList) {
  // The text also holds things the reader must tolerate: blanks at both ends, an unknown key
  // "extra", a component without files, and a size of 2^64 - 1, which would lose digits if read as
  // a double.
  const std::string datos = R"( {"componentes": {
    "hablantes": {"version": "3", "extra": 1, "archivos": [
      {"ruta": "modelos/segmentacion.onnx", "tamano": 10, "sha256": ")" +
                            kDigest + R"("},
      {"ruta": "huella.onnx", "tamano": 18446744073709551615, "sha256": ")" +
                            kDigest + R"(", "ejecutable": true}]},
    "otro": {"version": "1", "archivos": []},
    "otro": {"version": "2", "archivos": []}}} )";
  auto manifest = read_signed_manifest(signed_reply(datos), service());
  ASSERT_TRUE(manifest.ok()) << manifest.error().message;
  // Three components are written but two share a name, so two remain.
  ASSERT_EQ(manifest->componentes.size(), 2u);
  const Component& speakers = manifest->componentes.at("hablantes");
  EXPECT_EQ(speakers.version, "3");
  // Comparing vectors also checks that files keep their order in the list, and that a missing
  // "ejecutable" is read as false.
  EXPECT_EQ(speakers.archivos,
            (std::vector<FileEntry>{{"modelos/segmentacion.onnx", 10, kDigest, false},
                                    {"huella.onnx", 18446744073709551615ull, kDigest, true}}));
  // A component name given twice keeps its last value.
  EXPECT_EQ(manifest->componentes.at("otro").version, "2");
}

TEST_F(SignedListTest, RefusesAnythingThatIsNotExactlyTheSignedValidList) {
  auto file = [](std::string fields) {
    return R"({"componentes":{"x":{"version":"1","archivos":[)" + fields + "]}}}";
  };
  // The path is pasted in as raw JSON, so escapes in it are decoded by the parser: the row written
  // "a\\\\b" puts two backslashes in the JSON and yields a path with one.
  auto entry = [](std::string ruta, std::string extra = "") {
    return R"({"ruta":")" + ruta + R"(","tamano":1,"sha256":")" + kDigest + "\"" + extra + "}";
  };
  // This list must be accepted first; otherwise the rows below could be refused because of a
  // mistake in the helpers rather than for the fault they name.
  const std::string good = file(entry("a/b.bin"));
  ASSERT_TRUE(read_signed_manifest(signed_reply(good), service()).ok());

  std::string flipped = standin_.sign_base64(good);
  // Swaps one character for another from the base64 alphabet, so the text still decodes and the
  // failure comes from the signature check. The condition guarantees a real change even if the
  // character was already "A".
  flipped[5] = flipped[5] == 'A' ? 'B' : 'A';
  // The first five rows fail on the signature and the rest are correctly signed, which shows that
  // a good signature does not excuse bad content. A repeated key such as "componentes" or "ruta"
  // is refused, unlike a repeated component name. The last row shows that one bad entry rejects
  // the whole list, even when it belongs to another component.
  const std::vector<std::pair<std::string, std::string>> bodies = {
      // the same list re-serialised: different bytes, so the signature fails
      {"re-serialised", reply(file(entry("a/b.bin")) + " ", standin_.sign_base64(good))},
      {"key order",
       reply(R"({"componentes":{"x":{"archivos":[)" + entry("a/b.bin") + R"(],"version":"1"}}})",
             standin_.sign_base64(good))},
      {"signature bit", reply(good, flipped)},
      {"signature not base64", reply(good, "%%%")},
      {"signature unpadded", reply(good, standin_.sign_base64(good).substr(0, 86))},
      // signed, but not a valid list
      {"not json", signed_reply("{\"componentes\":")},
      {"trailing text", signed_reply(good + " x")},
      {"no componentes", signed_reply("{}")},
      {"repeated key", signed_reply(R"({"componentes":{},"componentes":{}})")},
      {"no tamano", signed_reply(file(R"({"ruta":"a","sha256":")" + kDigest + "\"}"))},
      {"float tamano",
       signed_reply(file(R"({"ruta":"a","tamano":1.0,"sha256":")" + kDigest + "\"}"))},
      {"negative tamano",
       signed_reply(file(R"({"ruta":"a","tamano":-1,"sha256":")" + kDigest + "\"}"))},
      {"ejecutable not bool", signed_reply(file(entry("a", R"(,"ejecutable":1)")))},
      {"repeated ruta", signed_reply(file(entry("a", R"(,"ruta":"b")")))},
      {"dot-dot part", signed_reply(file(entry("a/../../b")))},
      {"drive letter", signed_reply(file(entry("C:/b")))},
      {"double slash", signed_reply(file(entry("a//b")))},
      {"leading slash", signed_reply(file(entry("/a")))},
      {"trailing slash", signed_reply(file(entry("a/")))},
      {"backslash", signed_reply(file(entry("a\\\\b")))},
      {"escaped NUL in ruta", signed_reply(file(entry("a.bin\\u0000.x")))},
      {"escaped line feed in version",
       signed_reply(R"({"componentes":{"x":{"version":"2\n","archivos":[]}}})")},
      {"short digest",
       signed_reply(file(R"({"ruta":"a","tamano":1,"sha256":")" + kDigest.substr(1) + "\"}"))},
      {"bad version", signed_reply(R"({"componentes":{"x":{"version":"..","archivos":[]}}})")},
      {"bad entry in unused component",
       signed_reply(
           R"({"componentes":{"languagetool":{"version":"1","archivos":[]},"ajeno":{"version":"1","archivos":[)" +
           entry("../x") + "]}}}")},
  };
  for (const auto& [label, body] : bodies) {
    auto manifest = read_signed_manifest(body, service());
    ASSERT_FALSE(manifest.ok()) << label;
    EXPECT_EQ(manifest.error().message, invalid_text()) << label;
  }

  // Under another key nothing verifies.
  ComponentService other = service();
  // The list and its signature are the ones accepted above, so the key alone accounts for the
  // refusal.
  other.public_key_base64 = base::base64_encode(std::string(32, '\x07'));
  EXPECT_EQ(read_signed_manifest(signed_reply(good), other).error().message, invalid_text());
  other.public_key_base64 = "";
  EXPECT_EQ(read_signed_manifest(signed_reply(good), other).error().message, invalid_text());
}

// These bodies fail before any signature can be checked: not JSON, no firma, datos as a number,
// and an array. They get the text that promises a retry instead of the "not valid" one.
TEST_F(SignedListTest, AReplyThatIsNotASignedListIsAConnectionFailure) {
  const std::string prefix = "Sin conexión con el servidor de Norquill. Se reintenta solo. (";
  for (std::string body : {std::string("<html>"), std::string(R"({"datos":"x"})"),
                           std::string(R"({"datos":1,"firma":"x"})"), std::string("[]")}) {
    auto manifest = read_signed_manifest(body, service());
    ASSERT_FALSE(manifest.ok()) << body;
    // Only the start is compared, because the reason in parentheses may differ between the bodies.
    EXPECT_TRUE(manifest.error().message.starts_with(prefix)) << manifest.error().message;
  }
}

TEST_F(SignedListTest, FetchesFromTheServiceAndReportsFailuresWithTheClientsText) {
  const std::string datos = R"({"componentes":{}})";
  standin_.set_list(datos);
  auto fetched = fetch_component_manifest(service(), clock_);
  ASSERT_TRUE(fetched.ok()) << fetched.error().message;
  EXPECT_TRUE(fetched->componentes.empty());
  // Shows that the request path is the base address's "/v1/" followed by "componentes".
  EXPECT_EQ(standin_.requests().back().path, "/v1/componentes");

  struct Case {
    int status;
    std::string body;
    std::string text;
  };
  // The parenthesis is left open on purpose: the cases append the reason and close it.
  const std::string conn = "Sin conexión con el servidor de Norquill. Se reintenta solo. (";
  // The service answered: its status is the cause, not the connection.
  const std::string answered = "El servidor de Norquill respondió con el error ";
  // The 404 row carries a correctly signed list, so it passes only if the status is judged before
  // the body. In the last row the envelope is fine but "AAAA" decodes to just three bytes, so the
  // signature fails.
  const std::vector<Case> cases = {
      {404, signed_reply(datos),
       answered + "404 al pedir la lista de descargas. Se reintenta solo."},
      {500, "", answered + "500 al pedir la lista de descargas. Se reintenta solo."},
      {200, "no es json", conn + "la respuesta no es una lista de descargas)"},
      {200, reply(datos, "AAAA"), invalid_text()},
  };
  for (const auto& c : cases) {
    standin_.set_list_reply(c.status, c.body);
    auto manifest = fetch_component_manifest(service(), clock_);
    ASSERT_FALSE(manifest.ok()) << c.status;
    EXPECT_EQ(manifest.error().message, c.text);
  }

  ComponentService nowhere = service();
  // A plain http address to a named host ends in the connection text, with the missing https given
  // as the reason.
  nowhere.api_base = "http://servicio.example/v1/";
  auto refused = fetch_component_manifest(nowhere, clock_);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            conn + "la dirección del servidor no es segura: se necesita https)");
}

TEST_F(SignedListTest, TheWholeExchangeMustEndWithinTwentySeconds) {
  standin_.set_list(R"({"componentes":{}})");
  standin_.hold_list_replies(true);
  // Declared before the future, whose destructor waits for its thread, so the clock outlives the
  // fetch that refers to it.
  base::ManualClock clock;
  auto fetch =
      std::async(std::launch::async, [&] { return fetch_component_manifest(service(), clock); });
  while (standin_.list_requests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The loop above waits until the request has arrived, so the time is moved during the exchange
  // and not before it. At 19 simulated seconds the limit of 20 is not reached, and the real wait
  // of 1.5 seconds gives the client time to look at the clock at least once.
  clock.advance(std::chrono::seconds(19));
  // The client looks at the clock about once a second.
  EXPECT_EQ(fetch.wait_for(std::chrono::milliseconds(1500)), std::future_status::timeout);
  // Brings the simulated total to 21 seconds, past the limit.
  clock.advance(std::chrono::seconds(2));
  ASSERT_EQ(fetch.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  auto result = fetch.get();
  // Replies are released only after the result has been taken, so the result cannot come from a
  // late answer.
  standin_.hold_list_replies(false);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message,
            "Sin conexión con el servidor de Norquill. Se reintenta solo. (el servidor tardó "
            "demasiado en responder)");
  // The HTTP library's own wording is kept in detail, apart from the message meant for the user.
  EXPECT_EQ(result.error().detail, "Timeout was reached") << "kept for registro.txt";
}

}  // namespace
}  // namespace talmora::desktop
