/*
 * Turns the JSON description of a release into a pending release, or into an empty optional when
 * it is not newer than the running version. The version, the package's address and its signature
 * are checked before the comparison, so a broken description is an error even when there is
 * nothing to install.
 */
#include "talmora/desktop/actualizacion/release.hpp"

#include "talmora/base/http_client.hpp"
#include "talmora/base/json.hpp"
#include "talmora/desktop/actualizacion/version_order.hpp"

namespace talmora::desktop {
namespace {

// Null when the key is missing or its value is not a string. The pointer leads into the parsed
// document, which must outlive it.
const std::string* text_field(const base::JsonObject& object, std::string_view key) {
  auto found = base::json_lookup(object, key);
  return found.value ? found.value->as_string() : nullptr;
}

}  // namespace

base::Result<std::optional<PendingRelease>> read_release_description(
    std::string_view body, std::string_view running_version, std::string_view platform_key) {
  auto parsed = base::parse_json(body);
  const base::JsonObject* top = parsed ? parsed->as_object() : nullptr;
  if (!top) return base::error("descripción de la versión ilegible");
  const std::string* version = text_field(*top, "version");
  if (!version) return base::error("descripción de la versión sin versión");
  // A leading "v" is how many release tools write the version.
  std::string_view plain = *version;
  // "v1.5.0" becomes "1.5.0", the form that install_package later compares with the package's
  // VERSION file.
  if (plain.starts_with('v')) plain.remove_prefix(1);
  if (!compare_versions(plain, plain)) return base::error("versión inválida: " + *version);

  const base::JsonObject* package = top;
  // An entry for this platform wins. Without one, a top-level "url" serves as the package for all
  // systems; without that too, the release is refused.
  if (auto platforms = base::json_lookup(*top, "platforms"); platforms.value) {
    const base::JsonObject* all = platforms.value->as_object();
    auto mine = all ? base::json_lookup(*all, platform_key) : base::JsonLookup{};
    if (!mine.value || !mine.value->as_object()) {
      if (!text_field(*top, "url")) return base::error("la versión no es para este sistema");
    } else {
      package = mine.value->as_object();
    }
  }
  // Both come from the same object: a platform entry lacking its signature is not completed from
  // the top level.
  const std::string* url = text_field(*package, "url");
  const std::string* signature = text_field(*package, "signature");
  if (!url || !signature) return base::error("descripción de la versión incompleta");
  if (!base::is_allowed_url(*url)) return base::error("dirección del paquete no segura");

  if (!is_newer_version(plain, running_version)) return std::optional<PendingRelease>{};
  PendingRelease release{std::string(plain), "", *url, *signature};
  if (const std::string* notes = text_field(*top, "notes")) release.notes = *notes;
  return std::optional<PendingRelease>(std::move(release));
}

}  // namespace talmora::desktop
