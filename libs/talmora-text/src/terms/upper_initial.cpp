#include "talmora/text/terms/upper_initial.hpp"

#include <unicode/uchar.h>

#include "talmora/base/unicode.hpp"

namespace talmora::text {

bool starts_with_upper_case(std::string_view written) {
  if (written.empty()) return false;
  // most words begin with an ASCII letter, which needs no decoding
  if (static_cast<unsigned char>(written.front()) < 0x80) {
    return written.front() >= 'A' && written.front() <= 'Z';
  }
  const char32_t first = base::to_u32(base::take_chars(written, 1)).front();
  if (first >= U'A' && first <= U'Z') return true;
  return first >= 0xC0 && u_isUUppercase(static_cast<UChar32>(first));
}

}  // namespace talmora::text
