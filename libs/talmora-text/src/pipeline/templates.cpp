#include "talmora/text/pipeline/templates.hpp"

#include <algorithm>
#include <string_view>

namespace talmora::text {
namespace {

constexpr std::string_view kTemplateWord = "plantilla";

// normalize_word(word) == "plantilla", without the Unicode work for plain ASCII words.
bool is_template_word(std::string_view word) {
  bool ascii = true;
  std::string folded;
  for (char c : word) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) folded += c;
  }
  return ascii ? folded == kTemplateWord : normalize_word(word) == kTemplateWord;
}

bool starts_with_words(const std::vector<std::string>& words,
                       const std::vector<std::string>& prefix) {
  return prefix.size() <= words.size() && std::equal(prefix.begin(), prefix.end(), words.begin());
}

// The template whose name the words begin with: the longest, the later one on a tie.
const CompiledTemplate* longest_match(const std::vector<CompiledTemplate>& templates,
                                      const std::vector<std::string>& words) {
  const CompiledTemplate* best = nullptr;
  for (const auto& t : templates) {
    if (!starts_with_words(words, t.name_words)) continue;
    if (!best || t.name_words.size() >= best->name_words.size()) best = &t;
  }
  return best;
}

}  // namespace

std::vector<CompiledTemplate> compile_templates(const std::vector<Template>& templates) {
  std::vector<CompiledTemplate> compiled;
  compiled.reserve(templates.size());
  for (const auto& t : templates) {
    std::vector<std::string> name = collect_words(t.name);
    // A nameless template would swallow every "plantilla"; cleaned lists never hold one.
    if (name.empty()) continue;
    compiled.push_back({std::move(name), t.text});
  }
  return compiled;
}

Tokens expand_templates(const std::vector<CompiledTemplate>& templates, Tokens tokens) {
  if (templates.empty()) return tokens;
  std::size_t longest_name = 0;
  for (const auto& t : templates) longest_name = std::max(longest_name, t.name_words.size());

  Tokens out;
  out.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (!t.is_word() || !is_template_word(t.text)) {
      out.push_back(std::move(t));
      continue;
    }
    std::vector<std::string> words;
    std::vector<std::size_t> positions;
    for (std::size_t k = i + 1; k < tokens.size() && words.size() < longest_name; ++k) {
      if (tokens[k].is_punct()) continue;
      if (!tokens[k].is_word()) break;
      words.push_back(normalize_word(tokens[k].text));
      positions.push_back(k);
    }
    const CompiledTemplate* match = longest_match(templates, words);
    if (!match) {
      out.push_back(std::move(t));
      continue;
    }
    out.push_back(Token::literal(match->text));
    std::size_t last = positions[match->name_words.size() - 1];
    while (last + 1 < tokens.size() && tokens[last + 1].is_punct()) ++last;
    i = last;
  }
  return out;
}

std::size_t find_spoken_template(const std::vector<CompiledTemplate>& templates,
                                 const std::vector<std::string>& words, std::size_t cut) {
  if (templates.empty()) return cut;
  std::size_t longest_name = 0;
  for (const auto& t : templates) longest_name = std::max(longest_name, t.name_words.size());

  // Only the last "plantilla" before the cut counts, and only while no more words than
  // the longest name follow it before the cut: any name it calls ends before the cut then.
  // So the search goes backwards and normalises just the words it passes.
  std::size_t i = std::min(cut, words.size());
  std::size_t words_passed = 0;
  while (true) {
    if (i == 0) return cut;
    const std::string normal = normalize_word(words[i - 1]);
    if (normal == kTemplateWord) break;
    if (!normal.empty() && ++words_passed > longest_name) return cut;
    --i;
  }
  --i;  // position of the last "plantilla" before the cut

  // The words after it, as far as a name could reach and one more.
  std::vector<std::string> rest;
  std::vector<std::size_t> positions;
  for (std::size_t k = i + 1; k < words.size() && rest.size() <= longest_name; ++k) {
    std::string normal = normalize_word(words[k]);
    if (normal.empty()) continue;
    rest.push_back(std::move(normal));
    positions.push_back(k);
  }
  if (rest.empty()) return i;
  for (const auto& t : templates) {
    if (t.name_words.size() > rest.size() && starts_with_words(t.name_words, rest)) return i;
  }
  const CompiledTemplate* match = longest_match(templates, rest);
  if (!match) return cut;
  return std::max(cut, positions[match->name_words.size() - 1] + 1);
}

}  // namespace talmora::text
