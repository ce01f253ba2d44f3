/*
 * Lowers ASCII and two-byte Latin-1 capitals byte by byte, so the result is as long as the input
 * and every other byte passes through unchanged.
 */
#include "utf8_text.hpp"

namespace talmora::desktop {

std::string lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c + 32));
    } else if (c == 0xC3 && i + 1 < s.size()) {
      // Á, bytes C3 81, becomes C3 A1, which is á.
      const auto d = static_cast<unsigned char>(s[i + 1]);
      out.push_back(static_cast<char>(c));
      // U+00C0..U+00DE except U+00D7 lower to U+00E0..U+00FE.
      out.push_back(static_cast<char>(d >= 0x80 && d <= 0x9E && d != 0x97 ? d + 0x20 : d));
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace talmora::desktop
