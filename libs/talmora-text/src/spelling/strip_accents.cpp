#include "talmora/text/spelling/strip_accents.hpp"

namespace talmora::text {

namespace {

// Every folded character is a two-byte UTF-8 sequence starting with 0xC3, so the fold
// looks only at the second byte: the plain ASCII vowel, or 0 to keep the character.
constexpr char fold_c3(unsigned char second) {
  switch (second) {
    case 0x81:
      return 'A';  // Á
    case 0x89:
      return 'E';  // É
    case 0x8D:
      return 'I';  // Í
    case 0x93:
      return 'O';  // Ó
    case 0x9A:
      return 'U';  // Ú
    case 0x9C:
      return 'U';  // Ü
    case 0xA0:
    case 0xA1:
    case 0xA4:
      return 'a';  // à á ä
    case 0xA8:
    case 0xA9:
    case 0xAB:
      return 'e';  // è é ë
    case 0xAC:
    case 0xAD:
    case 0xAF:
      return 'i';  // ì í ï
    case 0xB2:
    case 0xB3:
    case 0xB6:
      return 'o';  // ò ó ö
    case 0xB9:
    case 0xBA:
    case 0xBC:
      return 'u';  // ù ú ü
    default:
      return 0;
  }
}

}  // namespace

std::string strip_accents(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0xC3 && i + 1 < text.size()) {
      if (const char plain = fold_c3(static_cast<unsigned char>(text[i + 1])); plain != 0) {
        out.push_back(plain);
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace talmora::text
