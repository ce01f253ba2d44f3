/*
 * Builds the summary in two passes: each piece of the transcript yields a text of facts, and the
 * joined facts are then numbered and offered to the model in batches to choose the essential ones.
 * The raw joined text becomes the development section, while its parsed lines feed the essentials.
 * Stamps are repaired per piece after extraction and checked once more over the finished summary.
 * An error from any request ends the build, and no partial summary is returned.
 */
#include "talmora/resumen/lib/summary_builder.hpp"

#include <charconv>
#include <limits>

#include "talmora/base/unicode.hpp"
#include "talmora/resumen/lib/fact_lines.hpp"
#include "talmora/resumen/lib/prompts.hpp"
#include "talmora/resumen/server/summary_server.hpp"

namespace talmora::resumen {
namespace {

constexpr std::size_t kPieceWords = 1000;
constexpr std::size_t kBatchLines = 120;
constexpr uint32_t kFactTokens = 3000;
constexpr uint32_t kSelectionTokens = 600;
// A single paragraph with fewer words than this is not halved again, which ends the recursion in
// extract_facts.
constexpr std::size_t kMinWordsToHalve = 200;
constexpr std::string_view kNoEssentials =
    "(No se encontraron decisiones, órdenes, cifras ni fechas que destacar; vea el desarrollo.)";

// Returns at least one part: empty text gives one empty string.
std::vector<std::string> split_paragraphs(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  for (;;) {
    std::size_t at = text.find("\n\n", pos);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(pos));
      return parts;
    }
    parts.emplace_back(text.substr(pos, at - pos));
    pos = at + 2;
  }
}

// Joins the half-open range from..to, so two calls that share a boundary neither lose nor repeat
// an item.
template <class T>
std::string join(const std::vector<T>& items, std::size_t from, std::size_t to,
                 std::string_view separator) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += separator;
    out += items[i];
  }
  return out;
}

// Marks the lines b+1..b+k named by the runs of ASCII digits of the answer.
void mark_selected(std::string_view answer, std::size_t b, std::size_t k,
                   std::vector<bool>& marks) {
  std::size_t i = 0;
  while (i < answer.size()) {
    if (answer[i] < '0' || answer[i] > '9') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < answer.size() && answer[j] >= '0' && answer[j] <= '9') ++j;
    uint64_t v = 0;
    auto r = std::from_chars(answer.data() + i, answer.data() + j, v);
    // With b = 120 and k = 30 only 121 to 150 count, so a stray "5" is ignored, as is a number too
    // large for 64 bits. Line numbers start at 1 and marks at 0.
    if (r.ec == std::errc() && v > b && v <= b + k) marks[v - 1] = true;
    i = j;
  }
}

}  // namespace

// Fills pieces greedily and in order: with a limit of 1000, paragraphs of 400, 500 and 300 words
// give pieces of 900 and 300.
std::vector<std::string> split_into_pieces(const std::vector<std::string>& paragraphs,
                                           std::size_t word_limit) {
  std::vector<std::string> pieces;
  std::string current;
  std::size_t count = 0;
  for (const auto& paragraph : paragraphs) {
    const std::size_t words = base::split_words(paragraph).size();
    if (count > 0 && count + words > word_limit) {
      pieces.push_back(std::move(current));
      // The string was just moved from; this assignment gives it a defined value again.
      current = paragraph;
      count = words;
      continue;
    }
    if (!current.empty()) current += "\n\n";
    current += paragraph;
    count += words;
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

// Calls itself on each half until an answer is complete or the text is too short to halve. The
// label stays that of the whole piece.
base::Result<std::string> extract_facts(const ChatSender& chat, bool is_law, std::string_view piece,
                                        std::string_view label) {
  auto reply =
      chat(extraction_system_text(is_law), extraction_user_text(piece, label), kFactTokens, false);
  if (!reply) return reply.error();
  if (!reply->truncated) return std::move(reply->text);

  std::string first;
  std::string second;
  auto paragraphs = split_paragraphs(piece);
  if (paragraphs.size() >= 2) {
    // Halving between paragraphs keeps each stamp with its text; five paragraphs become two and
    // three.
    const std::size_t half = paragraphs.size() / 2;
    first = join(paragraphs, 0, half, "\n\n");
    second = join(paragraphs, half, paragraphs.size(), "\n\n");
  } else {
    auto words = base::split_words(piece);
    // Too short to halve, so the cut answer is accepted as it is.
    if (words.size() < kMinWordsToHalve) return std::move(reply->text);
    const std::size_t half = words.size() / 2;
    first = join(words, 0, half, " ");
    second = join(words, half, words.size(), " ");
  }
  // The earlier half goes first so that the joined facts stay in the order of the recording.
  auto first_facts = extract_facts(chat, is_law, first, label);
  if (!first_facts) return first_facts;
  auto second_facts = extract_facts(chat, is_law, second, label);
  if (!second_facts) return second_facts;
  return *first_facts + "\n" + *second_facts;
}

// The progress function is called without a check, so it must not be empty. With no paragraphs no
// request is sent, and the summary holds the fixed no-essentials sentence.
base::Result<std::string> build_summary(const ChatSender& chat, bool is_law,
                                        const std::vector<std::string>& paragraphs,
                                        const SummaryProgress& progress) {
  const auto pieces = split_into_pieces(paragraphs, kPieceWords);
  const std::size_t n = pieces.size();

  std::vector<std::string> fact_texts;
  for (std::size_t i = 1; i <= n; ++i) {
    progress("hechos", i - 1, n);
    const std::string& piece = pieces[i - 1];
    auto facts = extract_facts(chat, is_law, piece, std::to_string(i) + " de " + std::to_string(n));
    if (!facts) return facts;
    auto own = split_paragraphs(piece);
    // A stamp that no paragraph of this piece starts with becomes the piece's first stamp, which
    // keeps the fact near its place. If the piece does not open with a stamp there is nothing to
    // substitute, and the last pass removes unknown ones.
    if (!own.empty() && is_stamp_at(own.front(), 0)) {
      *facts = rewrite_stamps(*facts, paragraph_stamps(own), own.front().substr(0, 10));
    }
    fact_texts.push_back(std::move(*facts));
  }
  progress("hechos", n, n);

  std::string development;
  for (const auto& text : fact_texts) {
    std::string_view trimmed = base::trim_white_space(text);
    if (trimmed.empty()) continue;
    if (!development.empty()) development += "\n\n";
    development += trimmed;
  }

  progress("esencial", 0, 1);
  const auto lines = parse_fact_lines(development);
  std::vector<bool> marks(lines.size(), false);
  // 250 lines make batches of 120, 120 and 10. Numbering runs on across batches, so an answer maps
  // straight to its mark.
  for (std::size_t b = 0; b < lines.size(); b += kBatchLines) {
    const std::size_t k = std::min(kBatchLines, lines.size() - b);
    std::string numbered;
    for (std::size_t i = b; i < b + k; ++i) {
      numbered += std::to_string(i + 1) + ". " + lines[i] + "\n";
    }
    auto reply =
        chat(selection_system_text(is_law), selection_user_text(numbered), kSelectionTokens, false);
    if (!reply) return reply.error();
    mark_selected(reply->text, b, k, marks);
  }
  progress("esencial", 1, 1);

  std::string essentials;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Keywords can add lines to the model's choice but never remove any, and the original order is
    // kept.
    if (!is_key_fact(is_law, lines[i], marks[i])) continue;
    if (!essentials.empty()) essentials += "\n";
    essentials += "* " + lines[i];
  }
  essentials = std::string(base::trim_white_space(essentials));
  if (essentials.empty()) essentials = kNoEssentials;

  std::string summary =
      "## Lo esencial\n" + essentials + "\n\n## Desarrollo, en orden\n" + development;
  // The empty replacement removes unknown stamps, here judged against the paragraphs of the whole
  // transcript.
  return rewrite_stamps(summary, paragraph_stamps(paragraphs), "");
}

base::Result<std::string> build_summary(SummaryServer& server, bool is_law,
                                        const std::vector<std::string>& paragraphs,
                                        const SummaryProgress& progress) {
  // Captures the server by reference, which is enough because the sender is used only during this
  // call.
  ChatSender chat = [&server](std::string_view system, std::string_view user, uint32_t max_tokens,
                              bool cache_prompt) {
    return chat_completion(server, system, user, max_tokens, cache_prompt);
  };
  return build_summary(chat, is_law, paragraphs, progress);
}

}  // namespace talmora::resumen
