#pragma once
// SHA-256 over libsodium, one-shot and incremental, and lower-case hexadecimal.

#include <sodium.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace talmora::base {

using Sha256Digest = std::array<uint8_t, 32>;

// Initialises libsodium once; safe to call from any thread, any number of times.
void ensure_sodium();

class Sha256 {
 public:
  Sha256();
  void update(std::string_view bytes);
  void update(std::span<const uint8_t> bytes);
  Sha256Digest finish();

 private:
  crypto_hash_sha256_state state_;
};

Sha256Digest sha256(std::string_view bytes);
std::string to_hex(std::span<const uint8_t> bytes);

}  // namespace talmora::base
