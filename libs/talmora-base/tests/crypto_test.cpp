/*
 * Checks base64 decoding and encoding and Ed25519 signature checks. The base64 cases hold the
 * decoder to one accepted text for each byte string. The signature tests make fresh keys and sign
 * with libsodium directly, so ed25519_verify is measured against the library and not against code
 * of its own.
 */
#include "talmora/base/crypto.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include "talmora/base/sha256.hpp"

namespace talmora::base {
namespace {

TEST(Base64, DecodesOnlyCanonicalPaddedStandardText) {
  struct Case {
    std::string text;
    // nullopt means refused, which differs from the empty string that an empty text decodes to.
    std::optional<std::string> bytes;
  };
  // In "Zg==", Z is 25 and g is 32, so the bits are 011001 100000: the first eight are "f" and the
  // last four are zero. In "Zh==", h is 33, so the last of those unused bits is set and the text
  // is refused.
  const std::vector<Case> cases = {
      // valid
      {"", std::string()},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"+/+/", "\xfb\xff\xbf"},
      // padding missing or misplaced
      {"Zg", std::nullopt},
      {"Zm8", std::nullopt},
      {"Zg=", std::nullopt},
      {"Z===", std::nullopt},
      {"Zg==Zg==", std::nullopt},
      // unused bits not zero: same bytes, but not the canonical text
      {"Zh==", std::nullopt},
      {"Zm9=", std::nullopt},
      // other alphabets and stray characters
      {"-_-_", std::nullopt},
      {"Zm9v\n", std::nullopt},
      {" Zm9v", std::nullopt},
      {"Zm 9v", std::nullopt},
      {std::string("Zm9v\0", 5), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64_decode(c.text), c.bytes) << "text: " << c.text;
  }
}

TEST(Base64, RoundTripsEveryLength) {
  std::string bytes;
  // Lengths 0 to 69 pass through every remainder modulo 3, and so through all three forms of
  // padding, many times.
  for (int len = 0; len < 70; ++len) {
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes) << "length " << len;
    // Stepping by 37 and keeping the low byte spreads the values: 7 * 37 = 259 gives the byte 3.
    bytes.push_back(static_cast<char>(len * 37));
  }
  EXPECT_EQ(base64_encode("foob"), "Zm9vYg==");
}

class Ed25519Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library must be initialised before keys are drawn from its random source.
    ensure_sodium();
    public_key_.resize(crypto_sign_PUBLICKEYBYTES);
    secret_key_.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(public_key_.data()),
                        reinterpret_cast<unsigned char*>(secret_key_.data()));
  }

  // Returns the signature alone, without the message attached.
  std::string sign(std::string_view message) const {
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(secret_key_.data()));
    return sig;
  }

  std::string public_key_;
  std::string secret_key_;
};

TEST_F(Ed25519Test, AcceptsOnlyTheExactSignedBytesUnderTheRightKey) {
  const std::string message = R"({"componentes": {}})";
  const std::string sig = sign(message);
  EXPECT_TRUE(ed25519_verify(message, sig, public_key_));

  std::string other_key(crypto_sign_PUBLICKEYBYTES, '\0');
  std::string other_secret(crypto_sign_SECRETKEYBYTES, '\0');
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(other_key.data()),
                      reinterpret_cast<unsigned char*>(other_secret.data()));
  std::string flipped = sig;
  // Flipping a single bit keeps the length right, so only the signature check itself can refuse
  // it.
  flipped[10] = static_cast<char>(flipped[10] ^ 1);

  // This is the same JSON with one space fewer; the signature covers bytes, not meaning.
  EXPECT_FALSE(ed25519_verify(R"({"componentes":{}})", sig, public_key_));
  EXPECT_FALSE(ed25519_verify(message + " ", sig, public_key_));
  EXPECT_FALSE(ed25519_verify(message, flipped, public_key_));
  EXPECT_FALSE(ed25519_verify(message, sig, other_key));
  // Signatures and keys of the wrong length must give false, not a read past their end.
  EXPECT_FALSE(ed25519_verify(message, sig.substr(1), public_key_));
  EXPECT_FALSE(ed25519_verify(message, sig, public_key_.substr(1)));
  EXPECT_FALSE(ed25519_verify(message, "", ""));
}

}  // namespace
}  // namespace talmora::base
