#include "talmora/text/languagetool/lt_accent_check.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <limits>

#include "talmora/base/unicode.hpp"
#include "talmora/text/spelling/strip_accents.hpp"

namespace talmora::text {
namespace {

// The byte length and UTF-16 length of the character that starts at byte i. A byte
// that starts no valid sequence counts as one character of one unit, as the server
// would read it as U+FFFD.
struct CharSize {
  std::size_t bytes;
  uint64_t units;
};

CharSize char_at(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t bytes = 1;
  if (lead >= 0xF0 && lead <= 0xF4) {
    bytes = 4;
  } else if (lead >= 0xE0) {
    bytes = lead <= 0xEF ? 3 : 1;
  } else if (lead >= 0xC2) {
    bytes = 2;
  }
  if (i + bytes > text.size()) return {1, 1};
  for (std::size_t k = 1; k < bytes; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return {1, 1};
  }
  return {bytes, bytes == 4 ? 2u : 1u};
}

// The byte offset of every UTF-16 offset of a text that starts a character (or ends the
// text), worked out in one pass so that a reply's matches cost one lookup each.
class Utf16Offsets {
 public:
  explicit Utf16Offsets(std::string_view text) {
    bytes_.reserve(text.size() + 1);
    std::size_t i = 0;
    while (i < text.size()) {
      const CharSize size = char_at(text, i);
      bytes_.push_back(i);
      if (size.units == 2) bytes_.push_back(kInside);
      i += size.bytes;
    }
    bytes_.push_back(text.size());
  }

  std::optional<std::size_t> byte_of(uint64_t offset) const {
    if (offset >= bytes_.size() || bytes_[offset] == kInside) return std::nullopt;
    return bytes_[offset];
  }

 private:
  static constexpr std::size_t kInside = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> bytes_;
};

bool is_accent_rule(std::string_view id) {
  return std::find(ACCENT_RULE_IDS.begin(), ACCENT_RULE_IDS.end(), id) != ACCENT_RULE_IDS.end();
}

// "All capitals" unless some letter lacks the Uppercase property; no letter at all
// counts as all capitals.
bool is_all_capitals(std::string_view text) {
  for (char32_t c : base::to_u32(text)) {
    if (base::is_alphabetic(c) && !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE)) {
      return false;
    }
  }
  return true;
}

bool passes_rule_test(const std::string& rule_id, std::string_view matched,
                      std::string_view replacement, const KnownWordTest& is_known_word) {
  if (is_accent_rule(rule_id)) return true;
  if (!rule_id.starts_with("MORFOLOGIK")) return false;
  return !is_all_capitals(matched) && !(is_known_word && is_known_word(matched)) &&
         count_accented_vowels(replacement) > count_accented_vowels(matched);
}

}  // namespace

LtCorrection apply_accent_matches(std::string_view text, const CheckResponse& reply,
                                  const KnownWordTest& is_known_word) {
  std::vector<LtEdit> edits;
  const Utf16Offsets offsets(reply.matches.empty() ? std::string_view() : text);
  for (const Match& match : reply.matches) {
    if (match.length > std::numeric_limits<uint64_t>::max() - match.offset) continue;
    auto start = offsets.byte_of(match.offset);
    auto end = offsets.byte_of(match.offset + match.length);
    if (!start || !end || match.replacements.empty()) continue;
    const std::string& replacement = match.replacements.front().value;
    const std::string_view matched = text.substr(*start, *end - *start);
    if (!passes_rule_test(match.rule.id, matched, replacement, is_known_word)) continue;
    if (!differs_only_in_accents(matched, replacement)) continue;
    edits.push_back(LtEdit{*start, *end, match.rule.id, std::string(matched), replacement});
  }

  // From the end of the text backwards, so that the offsets still to come stay valid;
  // equal starts keep the reply's order.
  std::stable_sort(edits.begin(), edits.end(),
                   [](const LtEdit& a, const LtEdit& b) { return a.start > b.start; });
  std::vector<LtEdit*> applied;
  std::size_t limit = std::numeric_limits<std::size_t>::max();
  for (LtEdit& edit : edits) {
    if (edit.end > limit) continue;  // overlaps an edit already applied
    applied.push_back(&edit);
    limit = edit.start;
  }
  // The text is put together once, front to back.
  std::reverse(applied.begin(), applied.end());
  LtCorrection result;
  result.text.reserve(text.size());
  std::size_t copied = 0;
  for (LtEdit* edit : applied) {
    result.text.append(text.substr(copied, edit->start - copied));
    result.text.append(edit->replacement);
    copied = edit->end;
    result.changes.push_back(LtChange{std::move(edit->rule_id), std::move(edit->replaced),
                                      std::move(edit->replacement)});
  }
  result.text.append(text.substr(copied));
  return result;
}

std::optional<std::size_t> utf16_offset_to_byte(std::string_view text, uint64_t offset) {
  uint64_t units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (units == offset) return i;
    if (units > offset) return std::nullopt;
    const CharSize size = char_at(text, i);
    units += size.units;
    i += size.bytes;
  }
  if (units == offset) return text.size();
  return std::nullopt;
}

std::size_t count_accented_vowels(std::string_view text) {
  static constexpr std::u32string_view kAccented = U"áéíóúÁÉÍÓÚ";
  std::size_t count = 0;
  for (char32_t c : base::to_u32(text)) {
    if (kAccented.find(c) != std::u32string_view::npos) ++count;
  }
  return count;
}

bool differs_only_in_accents(std::string_view a, std::string_view b) {
  if (a == b) return false;
  return strip_accents(base::to_lower(a)) == strip_accents(base::to_lower(b));
}

std::string skip_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t skipped = 0; skipped < n; ++skipped) {
    if (i >= text.size()) return {};
    i += char_at(text, i).bytes;
  }
  return i >= text.size() ? std::string() : std::string(text.substr(i));
}

}  // namespace talmora::text
