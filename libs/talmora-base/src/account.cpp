/*
 * Loads the user's account from a JSON file in the configuration folder. It keeps three outcomes
 * apart: no file gives an empty optional, an unusable file gives an error with a Spanish message,
 * and a good one gives the account. The file's type, owner and permission bits are checked before
 * its contents are read.
 */
#include "talmora/base/account.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "talmora/base/file_io.hpp"
#include "talmora/base/json.hpp"

namespace talmora::base {

Result<std::optional<Account>> load_account(const std::filesystem::path& config_dir) {
  std::filesystem::path path = config_dir / kAccountFileName;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::optional<Account>{};
    return error("No se pudo leer el archivo de cuenta " + path.string() + ": " +
                 system_error_text(errno));
  }
  if (!S_ISREG(st.st_mode))
    return error("El archivo de cuenta " + path.string() + " no es un archivo.");
  // One group or other bit is enough to refuse the file: 0600 and 0400 pass, while 0640 & 0077
  // leaves 0040 and fails.
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    return error("El archivo de cuenta " + path.string() +
                 " debe pertenecer a su usuario y ser legible solo por él (chmod 600).");

  auto text = read_file(path);
  if (!text) return error("No se pudo leer el archivo de cuenta " + path.string() + ".");
  auto json = parse_json(*text);
  const JsonObject* obj = json ? json->as_object() : nullptr;
  // Shared by both refusals below: no JSON object, or a field that is absent or not a string.
  auto invalid = error("El archivo de cuenta " + path.string() +
                       " no es válido: debe tener \"usuario\" y \"token\" como textos.");
  if (!obj) return invalid;
  JsonLookup user = json_lookup(*obj, "usuario");
  JsonLookup token = json_lookup(*obj, "token");
  if (!user.value || !token.value || !user.value->as_string() || !token.value->as_string())
    return invalid;
  Account account{*user.value->as_string(), Secret(*token.value->as_string())};
  return std::optional<Account>(std::move(account));
}

}  // namespace talmora::base
