#pragma once
// The signed download list of components: where the service is, how the list is
// fetched and verified (Ed25519 over the exact bytes of `datos`, then every path and
// version checked), and the list as the installer uses it.
//
// Thread safety: every function here is safe from any thread; nothing is cached.

#include <cstdint>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/app_paths.hpp"
#include "talmora/base/clock.hpp"
#include "talmora/base/result.hpp"

namespace talmora::desktop {

// Where the service is and how its list is checked. The defaults are build settings;
// the service address may be overridden by the environment (TALMORA_SERVICE_URL) for
// tests and staging. The address must be https, or plain http on a loopback address.
struct ComponentService {
  std::string api_base;           // ends in "/v1/"
  std::string public_key_base64;  // the list's Ed25519 verifying key, 44 characters
  std::string support_email;
};

ComponentService default_component_service(const base::EnvLookup& env = base::process_env);

// The service root: the API base without its trailing "/" characters and then its
// trailing "v1", so that it ends in "/".
std::string service_root(std::string_view api_base);

struct FileEntry {
  std::string ruta;  // relative to the version folder, "/" between folders
  uint64_t tamano = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits
  bool ejecutable = false;

  bool operator==(const FileEntry&) const = default;
};

struct Component {
  std::string version;
  std::vector<FileEntry> archivos;

  bool operator==(const Component&) const = default;
};

struct Manifest {
  std::map<std::string, Component> componentes;
};

// "Se reintenta solo.": the installer thread tries again by itself.
extern const char kRetriedText[];
// "Sin conexión con el servidor de Norquill. Se reintenta solo."
extern const char kNoConnectionText[];

// The connection text followed by the client's description in brackets.
std::string no_connection_text(std::string_view description);
// "La lista de descargas no es válida. Escriba a <support>."
std::string invalid_list_text(const ComponentService& service);
// "No está disponible para descargar. Escriba a <support>."
std::string not_offered_text(const ComponentService& service);

// True when the entry must be refused: an empty, absolute or escaping path, an empty,
// "." or ".." part, a ":", a backslash or a control character (below U+0020, or DEL)
// anywhere, or a digest that is not 64 lower-case hexadecimal digits.
bool invalid_file_entry(const FileEntry& entry);
// True when the version cannot name a folder: empty, "." or "..", or holding "/", ":",
// a backslash or a control character.
bool invalid_version(std::string_view version);

// Verifies and reads a reply body of the list service. Errors are the user texts.
base::Result<Manifest> read_signed_manifest(std::string_view body, const ComponentService& service);

// GET <api base>componentes within 20 seconds (on `clock`), then read_signed_manifest.
// A status of 400 or more: "El servidor de Norquill respondió con el error <status> al
// pedir la lista de descargas. Se reintenta solo."
// Changes nothing, writes nothing, emits nothing.
base::Result<Manifest> fetch_component_manifest(const ComponentService& service,
                                                base::Clock& clock = base::system_clock(),
                                                std::stop_token stop = {});

}  // namespace talmora::desktop
