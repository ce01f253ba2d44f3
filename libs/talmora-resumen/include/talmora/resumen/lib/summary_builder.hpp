#pragma once
// Turns a transcript into a summary in two passes over the model: the facts of each
// piece of at most 1000 words ("hechos", the development) and the selection of the
// essential fact lines, 120 at a time ("esencial"). Stamps that the model invents are
// repaired or removed, so every stamp of the summary starts a transcript paragraph.
// Requests are strictly sequential on the calling thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/result.hpp"
#include "talmora/resumen/server/chat_exchange.hpp"

namespace talmora::resumen {

class SummaryServer;

// One chat request: system text, user text, token limit, cache flag.
using ChatSender =
    std::function<base::Result<ChatReply>(std::string_view, std::string_view, uint32_t, bool)>;
// Progress: step name ("hechos", "esencial"), done, total.
using SummaryProgress = std::function<void(std::string_view, std::size_t, std::size_t)>;

// Paragraphs joined by "\n\n" into pieces of at most `word_limit` words; a paragraph
// longer than the limit is never split.
std::vector<std::string> split_into_pieces(const std::vector<std::string>& paragraphs,
                                           std::size_t word_limit);

// The facts of one piece; a truncated answer is asked for again in two halves.
base::Result<std::string> extract_facts(const ChatSender& chat, bool is_law, std::string_view piece,
                                        std::string_view label);

// "## Lo esencial\n...\n\n## Desarrollo, en orden\n...", or the first request's error.
base::Result<std::string> build_summary(const ChatSender& chat, bool is_law,
                                        const std::vector<std::string>& paragraphs,
                                        const SummaryProgress& progress);
base::Result<std::string> build_summary(SummaryServer& server, bool is_law,
                                        const std::vector<std::string>& paragraphs,
                                        const SummaryProgress& progress);

}  // namespace talmora::resumen
