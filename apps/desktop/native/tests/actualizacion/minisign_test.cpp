/*
 * Checks signature verification against real minisign output. The tool makes two key pairs at run
 * time, and one table runs genuine, altered and foreign signatures through verify_minisign;
 * replace_line and line cut and splice signature files to build some of the bad cases. That test
 * is skipped where the tool isn't installed, while the one for malformed keys needs no tool.
 */
#include "talmora/desktop/actualizacion/minisign.hpp"

#include <gtest/gtest.h>

#include "minisign_fixture.hpp"
#include "talmora/base/crypto.hpp"

namespace talmora::desktop {
namespace {

using test_support::MinisignTool;

// Lines count from 0. Each line is written back with a newline, so text without a final one gains
// it, while text that ends in one gets no extra line.
std::string replace_line(const std::string& text, int index, const std::string& line) {
  std::string out;
  int at = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string current = text.substr(start, end - start);
    out += (at == index ? line : current) + "\n";
    ++at;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string line(const std::string& text, int index) {
  size_t start = 0;
  // The line must exist: when find gives npos, npos + 1 wraps to 0 and the search starts again at
  // the first line.
  for (int i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

TEST(Minisign, OnlyGenuineSignaturesOfTheKeyPass) {
  if (!MinisignTool::available()) GTEST_SKIP() << "minisign is not installed";
  MinisignTool tool;
  std::string key_text = tool.make_key("updates");
  std::string other_text = tool.make_key("other");
  // 152 Base64 characters hold 112 to 114 bytes, because the whole .pub file is encoded, comment
  // line included.
  ASSERT_EQ(key_text.size(), 152u);
  auto key = parse_minisign_public_key(key_text);
  ASSERT_TRUE(key) << key.error().message;

  const std::string package = "contenido del paquete\x01\x02 con bytes";
  std::string prehashed = tool.sign("updates", package);
  std::string legacy = tool.sign("updates", package, /*legacy=*/true);
  std::string foreign = tool.sign("other", package);

  std::string flipped = package;
  flipped[3] ^= 0x01;
  std::string edited_comment = replace_line(prehashed, 2, "trusted comment: timestamp:2");
  std::string truncated = prehashed.substr(0, prehashed.size() / 2);
  // The other key's signature given this key's id: the id matches, the signature not.
  auto foreign_sig = base::base64_decode(line(foreign, 1));
  auto own_sig = base::base64_decode(line(prehashed, 1));
  ASSERT_TRUE(foreign_sig && own_sig);
  // The first 10 bytes are the 2-byte algorithm and the 8-byte key id; the 64-byte signature
  // follows.
  std::string relabelled_bytes = own_sig->substr(0, 10) + foreign_sig->substr(10);
  std::string relabelled = replace_line(foreign, 1, base::base64_encode(relabelled_bytes));

  struct Case {
    const char* name;
    std::string message;
    std::string signature;
    bool valid;
  };
  const Case cases[] = {
      {"prehashed ED", package, prehashed, true},
      {"legacy Ed", package, legacy, true},
      {"signature file in Base64", package, base::base64_encode(prehashed), true},
      {"one byte of the package flipped", flipped, prehashed, false},
      {"legacy, one byte flipped", flipped, legacy, false},
      {"another key's id", package, foreign, false},
      {"another key's signature under our id", package, relabelled, false},
      {"edited trusted comment", package, edited_comment, false},
      {"truncated signature", package, truncated, false},
      {"empty signature", package, "", false},
  };
  for (const auto& c : cases) {
    auto result = verify_minisign(*key, c.message, c.signature);
    EXPECT_EQ(result.ok(), c.valid) << c.name;
    if (result) {
      EXPECT_EQ(*result, "timestamp:1 file:paquete.tar.gz") << c.name;
    }
  }
  auto other = parse_minisign_public_key(other_text);
  ASSERT_TRUE(other);
  // The foreign signature passes under its own key, so its refusal in the table comes from the key
  // and not from a bad signature.
  EXPECT_TRUE(verify_minisign(*other, package, foreign));
}

TEST(Minisign, MalformedPublicKeysAreRefused) {
  for (const char* text : {"", "bm90IGEga2V5", "dW50cnVzdGVkIGNvbW1lbnQ6IHgKYWJj"}) {
    EXPECT_FALSE(parse_minisign_public_key(text)) << text;
  }
}

}  // namespace
}  // namespace talmora::desktop
