/*
 * Checks minisign signatures on update packages. A public key file is first reduced to a key id
 * and an Ed25519 key; verification then takes the signature file apart line by line, compares key
 * ids, checks the signature over the message and finally the second signature over the comment.
 * Either file may arrive as plain text or as Base64 of that text. Nothing is kept between calls,
 * and the comment is returned only when both signatures hold.
 */
#include "talmora/desktop/actualizacion/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "talmora/base/crypto.hpp"
#include "talmora/base/sha256.hpp"

namespace talmora::desktop {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// Cuts at '\n' and drops one '\r' before it, so "a\r\nb\n" gives "a" and "b". Blank lines in
// between are kept, because the callers read by fixed line number. The views point into `text`,
// which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The file text itself, or the file text that a Base64 encoding of it holds.
std::optional<std::string> file_text(std::string_view given) {
  if (given.starts_with(kUntrusted)) return std::string(given);
  std::string compact;
  for (char c : given) {
    if (c != '\n' && c != '\r') compact.push_back(c);
  }
  auto decoded = base::base64_decode(compact);
  if (decoded && decoded->starts_with(kUntrusted)) return decoded;
  return std::nullopt;
}

}  // namespace

base::Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_file) {
  auto text = file_text(base64_file);
  if (!text) return base::error("clave pública de actualizaciones inválida");
  auto lines = lines_of(*text);
  if (lines.size() < 2) return base::error("clave pública de actualizaciones inválida");
  auto raw = base::base64_decode(lines[1]);
  // The 42 bytes are 2 of algorithm, 8 of key id and 32 of key.
  if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed") {
    return base::error("clave pública de actualizaciones inválida");
  }
  MinisignPublicKey key;
  std::copy(raw->begin() + 2, raw->begin() + 10, key.key_id.begin());
  key.key = raw->substr(10);
  return key;
}

base::Result<std::string> verify_minisign(const MinisignPublicKey& key, std::string_view message,
                                          std::string_view signature) {
  auto text = file_text(signature);
  if (!text) return base::error("firma ilegible");
  auto lines = lines_of(*text);
  if (lines.size() < 4 || !lines[2].starts_with(kTrusted)) return base::error("firma ilegible");
  auto sig = base::base64_decode(lines[1]);
  auto global = base::base64_decode(lines[3]);
  // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature; the comment's signature is a
  // bare 64.
  if (!sig || sig->size() != 74 || !global || global->size() != 64) {
    return base::error("firma ilegible");
  }
  std::string_view algorithm = std::string_view(*sig).substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return base::error("firma ilegible");
  if (!std::equal(key.key_id.begin(), key.key_id.end(),
                  reinterpret_cast<const uint8_t*>(sig->data() + 2))) {
    return base::error("la firma es de otra clave");
  }
  std::string_view signature_bytes = std::string_view(*sig).substr(10);
  bool valid;
  // "ED" signs the 64-byte BLAKE2b digest of the message, "Ed" the message itself.
  if (algorithm == "ED") {
    base::ensure_sodium();
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       nullptr, 0);
    valid =
        base::ed25519_verify(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest),
                             signature_bytes, key.key);
  } else {
    valid = base::ed25519_verify(message, signature_bytes, key.key);
  }
  if (!valid) return base::error("la firma no corresponde al paquete");
  std::string trusted(lines[2].substr(kTrusted.size()));
  // The second signature covers the first signature's 64 bytes followed by the comment without its
  // prefix, which ties the comment to this one signature.
  std::string signed_comment = std::string(signature_bytes) + trusted;
  if (!base::ed25519_verify(signed_comment, *global, key.key)) {
    return base::error("el comentario de confianza no corresponde a la firma");
  }
  return trusted;
}

}  // namespace talmora::desktop
