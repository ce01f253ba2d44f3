#pragma once
// Base64 (standard alphabet, strict) and Ed25519 signature checks over libsodium,
// for signed lists and updates received from the service.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace talmora::base {

inline constexpr std::size_t kEd25519PublicKeyBytes = 32;
inline constexpr std::size_t kEd25519SignatureBytes = 64;

// Standard Base64 (RFC 4648, "+" and "/") with padding.
std::string base64_encode(std::string_view bytes);

// Decodes standard Base64 strictly: padding required and canonical (unused bits
// zero), no white space, no other characters. Anything else gives nothing.
std::optional<std::string> base64_decode(std::string_view text);

// True when `signature` is a valid Ed25519 signature (RFC 8032, plain variant) of
// exactly `message` under `public_key`. Wrong sizes are simply not valid.
bool ed25519_verify(std::string_view message, std::string_view signature,
                    std::string_view public_key);

}  // namespace talmora::base
