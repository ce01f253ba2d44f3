/*
 * Writes the spoken numbers "uno", "dos" and "tres" as limb leads when they lead up to an
 * augmented lead, and puts commas between them. Without such a lead after them, they stay ordinary
 * numbers. The augmented lead must already be spelled exactly "aVF", "aVL" or "aVR", so whatever
 * writes it that way has to run first.
 */
#include "talmora/text/pipeline/ecg_leads.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "word_case.hpp"

namespace talmora::text {
namespace {

struct LimbLead {
  std::string_view said;
  std::string_view written;
};
constexpr LimbLead kLimbLeads[] = {{"uno", "DI"}, {"dos", "DII"}, {"tres", "DIII"}};
constexpr std::string_view kAugmentedLeads[] = {"aVF", "aVL", "aVR"};

const LimbLead* limb_lead(const Token& t) {
  // "tres", the longest form, has 4 bytes.
  if (!t.is_word() || t.text.size() > 4) return nullptr;
  for (const LimbLead& l : kLimbLeads) {
    if (lower_word_is(t.text, l.said)) return &l;
  }
  return nullptr;
}

bool is_augmented_lead(const Token& t) {
  return t.is_word() && std::find(std::begin(kAugmentedLeads), std::end(kAugmentedLeads), t.text) !=
                            std::end(kAugmentedLeads);
}

}  // namespace

Tokens write_ecg_leads(Tokens tokens) {
  if (std::none_of(tokens.begin(), tokens.end(), is_augmented_lead)) return tokens;
  Tokens out;
  out.reserve(tokens.size() + 4);
  std::size_t i = 0;
  while (i < tokens.size()) {
    std::size_t end = i;
    while (end < tokens.size() && limb_lead(tokens[end])) ++end;
    const bool said_y =
        end < tokens.size() && lower_word_is(tokens[end].text, "y") && tokens[end].is_word();
    const std::size_t closing = said_y ? end + 1 : end;
    if (end == i || closing >= tokens.size() || !is_augmented_lead(tokens[closing])) {
      out.push_back(std::move(tokens[i]));
      ++i;
      continue;
    }
    // "uno dos y aVF" becomes "DI, DII y aVF"; without the "y", a comma takes its place.
    for (std::size_t k = i; k < end; ++k) {
      if (k > i) out.push_back(Token::punct(","));
      out.push_back(Token::word(std::string(limb_lead(tokens[k])->written)));
    }
    out.push_back(said_y ? std::move(tokens[end]) : Token::punct(","));
    // Stops at the augmented lead, which the next round copies unchanged.
    i = closing;
  }
  return out;
}

}  // namespace talmora::text
