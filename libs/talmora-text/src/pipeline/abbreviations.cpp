/*
 * Puts an abbreviation that arrives as words and separate points back together in the spelling of
 * a built-in list, and tells whether the break between two words falls inside one. Both tasks
 * share one AbbreviationList, built on first use and only read after that. It finds candidates by
 * their first word and keeps them longest first, so the first one that fits is also the longest.
 * join_abbreviations checks candidates token by token through match, points included, while
 * abbreviation_spans takes plain words and compares them after piece_key has stripped their marks.
 */
#include "talmora/text/pipeline/abbreviations.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "talmora/base/unicode.hpp"
#include "talmora/text/terms/term_lists.hpp"
#include "word_case.hpp"

namespace talmora::embedded {
std::string_view list_abreviaturas();
}  // namespace talmora::embedded

namespace talmora::text {
namespace {

// The list word "Dr." gives written "Dr.", key "dr" and point true. The input is compared with
// key; written is what goes to the output.
struct Piece {
  std::string written;  // as the list writes it, point included
  std::string key;      // lower case, without the point
  bool point = false;
};

struct Abbreviation {
  std::vector<Piece> pieces;
  // Set for an entry that counts only when a token starting with a digit follows it.
  bool before_number = false;
};

class AbbreviationList {
 public:
  static const AbbreviationList& instance() {
    static const AbbreviationList list(abbreviation_list_text());
    return list;
  }

  // The entries whose first piece is the word in any case, longest first.
  const std::vector<Abbreviation>* starting_with(std::string_view word) const {
    // No key is longer than this, so a long word is turned away without a lower-case copy or a
    // lookup.
    if (word.size() > longest_first_key_) return nullptr;
    auto it = by_first_key_.find(lower_word(word));
    return it == by_first_key_.end() ? nullptr : &it->second;
  }
  // The number of words of the longest entry.
  std::size_t most_pieces() const { return most_pieces_; }

 private:
  explicit AbbreviationList(std::string_view text) {
    for (std::string_view line : list_lines(text)) {
      Abbreviation entry;
      const std::size_t tab = line.find('\t');
      if (tab != std::string_view::npos) {
        entry.before_number = base::trim_white_space(line.substr(tab + 1)) == "número";
        // Cut at the tab, or the mark after it would be read as one more word of the entry.
        line = line.substr(0, tab);
      }
      for (std::string_view word : base::split_words(line)) {
        Piece piece{std::string(word), {}, word.ends_with('.')};
        // written was copied with its point just above; only the key loses it.
        if (piece.point) word.remove_suffix(1);
        piece.key = lower_word(word);
        entry.pieces.push_back(std::move(piece));
      }
      // Only a word followed by its point can start one: the join looks for that pair.
      if (entry.pieces.empty() || !entry.pieces.front().point) continue;
      longest_first_key_ = std::max(longest_first_key_, entry.pieces.front().key.size());
      most_pieces_ = std::max(most_pieces_, entry.pieces.size());
      // The key and both maxima are read before the entry is moved into the list, which leaves its
      // pieces unusable.
      auto& list = by_first_key_[entry.pieces.front().key];
      list.push_back(std::move(entry));
    }
    for (auto& [key, list] : by_first_key_) {
      // Stable, so entries with the same number of words keep their list order and the earlier one
      // is tried first.
      std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.pieces.size() > b.pieces.size();
      });
    }
  }

  std::unordered_map<std::string, std::vector<Abbreviation>> by_first_key_;
  std::size_t most_pieces_ = 0;
  std::size_t longest_first_key_ = 0;  // in bytes; a longer word starts none
};

// A finished word as a list key: lower case, without the marks around it ("(E." -> "e").
std::string piece_key(std::string_view word) {
  static constexpr std::string_view kMarks[] = {".", ",",  ";", ":", "!", "?", ")", "]", "(",
                                                "[", "\"", "'", "»", "”", "«", "“", "¿", "¡"};
  // One pass is not enough when marks are nested: "E.)," loses "," and ")" in the first pass, but
  // "." was already tried by then and goes in the second.
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (std::string_view mark : kMarks) {
      if (word.ends_with(mark)) {
        word.remove_suffix(mark.size());
        trimmed = true;
      }
      if (word.starts_with(mark)) {
        word.remove_prefix(mark.size());
        trimmed = true;
      }
    }
  }
  return lower_word(word);
}

// A number still in words does not count, only one already written in digits.
bool starts_with_digit(const Token& t) {
  return t.is_word() && !t.text.empty() && t.text[0] >= '0' && t.text[0] <= '9';
}

// The index after the abbreviation's tokens at i, or 0 when they do not spell it.
std::size_t match(const Abbreviation& a, const Tokens& tokens, std::size_t i) {
  // 0 is free to mean "no match": every entry starts with a word and its point, so a match ends at
  // i + 2 or later.
  std::size_t k = i;
  for (const Piece& piece : a.pieces) {
    if (k >= tokens.size() || !tokens[k].is_word() || lower_word(tokens[k].text) != piece.key) {
      return 0;
    }
    ++k;
    if (piece.point) {
      if (k >= tokens.size() || !tokens[k].is_punct(".")) return 0;
      ++k;
    }
  }
  // The number is only looked at; k stays in front of it, so it is not swallowed by the
  // abbreviation.
  if (a.before_number && (k >= tokens.size() || !starts_with_digit(tokens[k]))) return 0;
  return k;
}

}  // namespace

std::string_view abbreviation_list_text() {
  return embedded::list_abreviaturas();
}

Tokens join_abbreviations(Tokens tokens) {
  const AbbreviationList& list = AbbreviationList::instance();
  // Most texts hold none: a word directly followed by a point is already rare.
  bool any = false;
  for (std::size_t i = 0; i + 1 < tokens.size() && !any; ++i) {
    any = tokens[i].is_word() && tokens[i + 1].is_punct(".") &&
          list.starting_with(tokens[i].text) != nullptr;
  }
  if (!any) return tokens;
  Tokens out;
  out.reserve(tokens.size());
  std::size_t i = 0;
  while (i < tokens.size()) {
    const Abbreviation* found = nullptr;
    std::size_t end = 0;
    if (tokens[i].is_word() && i + 1 < tokens.size() && tokens[i + 1].is_punct(".")) {
      if (const auto* candidates = list.starting_with(tokens[i].text)) {
        for (const Abbreviation& a : *candidates) {
          end = match(a, tokens, i);
          if (end != 0) {
            found = &a;
            break;
          }
        }
      }
    }
    if (!found) {
      out.push_back(std::move(tokens[i]));
      ++i;
      continue;
    }
    for (const Piece& piece : found->pieces) out.push_back(Token::word(piece.written));
    // When the sentence's own point follows, the abbreviation gives up its last one: "etc" "." "."
    // becomes "etc" and ".", not "etc." and ".". The remaining point is copied in the next round.
    if (found->pieces.back().point && end < tokens.size() && tokens[end].is_punct(".")) {
      out.back().text.pop_back();
    }
    i = end;
  }
  return out;
}

bool abbreviation_spans(const std::vector<std::string_view>& words, std::size_t gap) {
  const AbbreviationList& list = AbbreviationList::instance();
  if (gap == 0 || gap >= words.size()) return false;
  // The earliest start from which the longest entry still reaches words[gap]: with 3 words at most
  // and gap 5, that is 3, covering words 3, 4 and 5.
  const std::size_t first = gap >= list.most_pieces() ? gap - list.most_pieces() + 1 : 0;
  for (std::size_t start = first; start < gap; ++start) {
    const auto* candidates = list.starting_with(piece_key(words[start]));
    if (!candidates) continue;
    for (const Abbreviation& a : *candidates) {
      const std::size_t end = start + a.pieces.size();
      // The entry has to hold words on both sides of the gap, so one that ends before words[gap]
      // does not count.
      if (end <= gap || end > words.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < a.pieces.size() && same; ++i) {
        same = piece_key(words[start + i]) == a.pieces[i].key;
      }
      if (same) return true;
    }
  }
  return false;
}

}  // namespace talmora::text
