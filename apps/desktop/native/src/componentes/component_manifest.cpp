/*
 * Fetches the signed list of downloadable components and turns it into a Manifest.
 * fetch_component_manifest makes the request and hands the body to read_signed_manifest, which
 * checks an Ed25519 signature over the text in "datos" before parsing that text as a second JSON
 * document. One malformed component or file rejects the whole list, and the rules for paths,
 * digests and versions run once the parse has succeeded. Failures come back as Spanish texts for
 * the user: a reply without the signed envelope reads as a connection problem, a failed signature
 * or rule as an invalid list.
 */
#include "talmora/desktop/componentes/component_manifest.hpp"

#include <chrono>

#include "talmora/base/crypto.hpp"
#include "talmora/base/http_client.hpp"
#include "talmora/base/json.hpp"

#ifndef TALMORA_SERVICE_API_BASE
#error "TALMORA_SERVICE_API_BASE must be set by the build"
#endif
#ifndef TALMORA_COMPONENT_LIST_PUBLIC_KEY
#error "TALMORA_COMPONENT_LIST_PUBLIC_KEY must be set by the build"
#endif
#ifndef TALMORA_SUPPORT_EMAIL
#error "TALMORA_SUPPORT_EMAIL must be set by the build"
#endif

namespace talmora::desktop {

const char kRetriedText[] = "Se reintenta solo.";
const char kNoConnectionText[] = "Sin conexión con el servidor de Norquill. Se reintenta solo.";

namespace {

using base::JsonObject;
using base::JsonValue;

constexpr auto kListTimeLimit = std::chrono::seconds(20);

// A record field: absent, present once, or repeated (which makes the record invalid).
struct Field {
  const JsonValue* value = nullptr;
  bool bad = false;
};

Field field(const JsonObject& object, std::string_view key) {
  auto found = base::json_lookup(object, key);
  return {found.value, found.repeated};
}

// Null for a missing key, a repeated key or a value that is not a string, so callers need a single
// check for all three. The pointer leads into the parsed JSON, which must outlive its use.
const std::string* required_string(const JsonObject& object, std::string_view key) {
  Field f = field(object, key);
  if (f.bad || !f.value) return nullptr;
  return f.value->as_string();
}

// SHA-256 is 32 bytes, hence 64 hex digits. Capitals are refused, so each digest has one spelling
// and can be compared as plain text.
bool is_lower_hex_digest(std::string_view s) {
  if (s.size() != 64) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::optional<FileEntry> read_file_entry(const JsonValue& value) {
  const JsonObject* object = value.as_object();
  if (!object) return std::nullopt;
  FileEntry entry;
  const std::string* ruta = required_string(*object, "ruta");
  const std::string* sha = required_string(*object, "sha256");
  Field tamano = field(*object, "tamano");
  Field ejecutable = field(*object, "ejecutable");
  // "ejecutable" is the one optional member: it may be missing but not repeated. When it is
  // missing, the entry keeps the default of FileEntry.
  if (!ruta || !sha || tamano.bad || !tamano.value || ejecutable.bad) return std::nullopt;
  // A whole number in the source, not 1.0 or 1e3.
  const base::JsonNumber* number = tamano.value->as_number();
  auto size = tamano.value->as_uint64();
  if (!number || number->kind == base::JsonNumber::Kind::kFloat || !size) return std::nullopt;
  entry.ruta = *ruta;
  entry.sha256 = *sha;
  entry.tamano = *size;
  if (ejecutable.value) {
    const bool* flag = ejecutable.value->as_bool();
    if (!flag) return std::nullopt;
    entry.ejecutable = *flag;
  }
  return entry;
}

std::optional<Component> read_component(const JsonValue& value) {
  const JsonObject* object = value.as_object();
  if (!object) return std::nullopt;
  const std::string* version = required_string(*object, "version");
  Field archivos = field(*object, "archivos");
  if (!version || archivos.bad || !archivos.value) return std::nullopt;
  const base::JsonArray* files = archivos.value->as_array();
  if (!files) return std::nullopt;
  Component component;
  component.version = *version;
  // One bad entry discards the component, and through read_manifest the whole list. An empty array
  // is accepted and gives a component without files.
  for (const auto& f : *files) {
    auto entry = read_file_entry(f);
    if (!entry) return std::nullopt;
    component.archivos.push_back(std::move(*entry));
  }
  return component;
}

// Looks only at "componentes"; other members of the signed object are ignored, so the list can
// gain fields without being refused here.
std::optional<Manifest> read_manifest(std::string_view datos) {
  auto parsed = base::parse_json(datos);
  if (!parsed) return std::nullopt;
  const JsonObject* object = parsed->as_object();
  if (!object) return std::nullopt;
  Field componentes = field(*object, "componentes");
  if (componentes.bad || !componentes.value) return std::nullopt;
  const JsonObject* by_name = componentes.value->as_object();
  if (!by_name) return std::nullopt;
  Manifest manifest;
  // A component name given twice keeps its last value; every value must be valid.
  for (const auto& [name, value] : *by_name) {
    auto component = read_component(value);
    if (!component) return std::nullopt;
    manifest.componentes.insert_or_assign(name, std::move(*component));
  }
  return manifest;
}

// A NUL would cut the name the system sees short (the ".part" file and the final
// file become one), and the other control characters have no place in a file name.
bool has_control_character(std::string_view text) {
  for (char c : text) {
    // A plain char may be signed: byte 0xC3 of an accented UTF-8 letter would then be negative,
    // fall below 0x20 and be refused as a control character.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

}  // namespace

ComponentService default_component_service(const base::EnvLookup& env) {
  ComponentService service{TALMORA_SERVICE_API_BASE, TALMORA_COMPONENT_LIST_PUBLIC_KEY,
                           TALMORA_SUPPORT_EMAIL};
  // The variable replaces the address only. The public key stays the built-in one, so a list from
  // another address must still carry a signature made for that key. An empty variable counts as
  // unset.
  if (auto override_base = env("TALMORA_SERVICE_URL"); override_base && !override_base->empty()) {
    service.api_base = *override_base;
  }
  return service;
}

// Cuts the API version off the base and leaves exactly one closing slash: "host/api/v1/" becomes
// "host/api/v1", then "host/api/". A base without "v1" keeps its path, and an empty one becomes
// "/".
std::string service_root(std::string_view api_base) {
  std::string root(api_base);
  while (!root.empty() && root.back() == '/') root.pop_back();
  if (root.ends_with("v1")) root.resize(root.size() - 2);
  if (root.empty() || root.back() != '/') root.push_back('/');
  return root;
}

std::string no_connection_text(std::string_view description) {
  return std::string(kNoConnectionText) + " (" + std::string(description) + ")";
}

std::string invalid_list_text(const ComponentService& service) {
  return "La lista de descargas no es válida. Escriba a " + service.support_email + ".";
}

std::string not_offered_text(const ComponentService& service) {
  return "No está disponible para descargar. Escriba a " + service.support_email + ".";
}

// True means the entry must be refused. The path has to be relative, with forward slashes, and
// stay below the folder it is joined to. Colons and backslashes are refused everywhere because
// Windows reads them as drive or stream marks and as separators.
bool invalid_file_entry(const FileEntry& entry) {
  std::string_view ruta = entry.ruta;
  if (ruta.empty() || ruta.front() == '/' || has_control_character(ruta)) return true;
  if (ruta.find(':') != std::string_view::npos || ruta.find('\\') != std::string_view::npos) {
    return true;
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = ruta.find('/', start);
    // Each part between slashes is checked by itself: "bin/a.dll" passes, while "bin//a.dll" and
    // "bin/" both yield an empty part and "bin/../a" yields "..", so all three are refused.
    std::string_view part = ruta.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return true;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return !is_lower_hex_digest(entry.sha256);
}

// Holds a version to what can serve as a single folder name: no separators, no drive colon, and
// neither "." nor "..", which would name another folder.
bool invalid_version(std::string_view version) {
  return version.empty() || version == "." || version == ".." || has_control_character(version) ||
         version.find_first_of("/:\\") != std::string_view::npos;
}

base::Result<Manifest> read_signed_manifest(std::string_view body,
                                            const ComponentService& service) {
  auto parsed = base::parse_json(body);
  const JsonObject* object = parsed ? parsed->as_object() : nullptr;
  const std::string* datos = object ? required_string(*object, "datos") : nullptr;
  const std::string* firma = object ? required_string(*object, "firma") : nullptr;
  // A body that is not the envelope, such as an HTML page sent in its place, is reported as a
  // connection problem and not as a bad list.
  if (!datos || !firma) {
    return base::error(no_connection_text("la respuesta no es una lista de descargas"));
  }

  // From here on each failure gives this same text, whether the encoding, the signature, the
  // content or a rule was at fault.
  const base::Error invalid = base::error(invalid_list_text(service));
  auto signature = base::base64_decode(*firma);
  if (!signature) return invalid;
  auto key = base::base64_decode(service.public_key_base64);
  if (!key) return invalid;
  // The exact bytes received, after JSON unescaping; nothing of them is read before
  // the signature has passed.
  if (!base::ed25519_verify(*datos, *signature, *key)) return invalid;

  auto manifest = read_manifest(*datos);
  if (!manifest) return invalid;
  // The rules cover every component, so one bad path refuses the list even for a caller interested
  // in another component.
  for (const auto& [name, component] : manifest->componentes) {
    if (invalid_version(component.version)) return invalid;
    for (const auto& entry : component.archivos) {
      if (invalid_file_entry(entry)) return invalid;
    }
  }
  return std::move(*manifest);
}

base::Result<Manifest> fetch_component_manifest(const ComponentService& service, base::Clock& clock,
                                                std::stop_token stop) {
  base::HttpClientOptions options;
  options.timeouts.total = kListTimeLimit;
  options.timeouts.connect = kListTimeLimit;
  options.clock = &clock;
  base::HttpClient client(options);
  // The name is appended as it stands, so api_base must end in a slash; without it "v1" would run
  // into "v1componentes".
  auto reply = client.send({"GET", service.api_base + "componentes", {}, {}}, stop);
  if (!reply) {
    return base::library_error(no_connection_text(reply.error().message), reply.error().detail);
  }
  // The connection worked: the service itself failed, and says so with its status.
  if (const long status = reply->head.status; status >= 400) {
    return base::error("El servidor de Norquill respondió con el error " + std::to_string(status) +
                       " al pedir la lista de descargas. " + kRetriedText);
  }
  // Statuses below 400 all arrive here, so a redirect or an empty reply is judged by its body and
  // fails for lack of the envelope.
  return read_signed_manifest(reply->body, service);
}

}  // namespace talmora::desktop
