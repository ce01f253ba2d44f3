#pragma once
// minisign signatures of update packages: the public key as the Base64 text of a
// minisign public-key file, signatures as minisign writes them (the .sig file's text,
// or that text in Base64). Both the legacy signature of the bytes ("Ed") and the
// signature of their BLAKE2b-512 digest ("ED") are accepted; the key id must match and
// the trusted comment must carry its global signature.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "talmora/base/result.hpp"

namespace talmora::desktop {

struct MinisignPublicKey {
  std::array<uint8_t, 8> key_id{};
  std::string key;  // 32 bytes of Ed25519 public key
};

// From the Base64 text of a public-key file ("untrusted comment: ..." and the key line).
base::Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_file);

// Checks `signature` over `message`; gives the trusted comment when every check passes.
base::Result<std::string> verify_minisign(const MinisignPublicKey& key, std::string_view message,
                                          std::string_view signature);

}  // namespace talmora::desktop
