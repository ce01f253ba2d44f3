// Inputs far longer than any dictation must still be handled to the end: a word of
// 100 KB through accent restoration and the dictation pipeline, and a LanguageTool reply of
// more than 1 MB with a match on every word. These tests carry a time-out of their own;
// they check only that the work finishes and is right.

#include <gtest/gtest.h>

#include <string>

#include "../pipeline/token_notation.hpp"
#include "../spelling/speller_fixture.hpp"
#include "talmora/text/languagetool/lt_accent_check.hpp"
#include "talmora/text/languagetool/lt_reply.hpp"
#include "talmora/text/pipeline/processor.hpp"
#include "talmora/text/spelling/accent_restoration.hpp"

namespace talmora::text {
namespace {

std::string long_word() {
  std::string word;
  while (word.size() < 100'000) word += "tambien";
  return word;
}

class LongWord : public SpellerTest {};

TEST_F(LongWord, AccentRestorationFinishesAndLeavesTheWord) {
  const std::string word = long_word();
  EXPECT_EQ(notation(restore_word_accents(speller(), tokenize(word))), word);
  EXPECT_EQ(notation(restore_context_accents(speller(), tokenize("el " + word))), "el | " + word);
}

TEST_F(LongWord, DictationKeepsTheWordAsDictated) {
  const std::string word = long_word();
  const Processor processor = build_processor({{"", "Kwabenax"}}, {}, false, fixture_speller());
  EXPECT_EQ(process_dictation(processor, "el " + word + " tambien"), "El " + word + " también");
  EXPECT_EQ(process_text(processor, word), "T" + word.substr(1));
}

TEST(LongReply, EveryMatchOfAMegabyteReplyIsApplied) {
  const std::string sentence = "no sé que hacer. ";  // "que" at UTF-16 offset 6
  const std::size_t sentences = 20'000;
  std::string text;
  std::string body = R"({"matches":[)";
  for (std::size_t i = 0; i < sentences; ++i) {
    text += sentence;
    if (i > 0) body += ",";
    body += R"({"offset":)" + std::to_string(i * 17 + 6) +
            R"(,"length":3,"replacements":[{"value":"qué"}],"rule":{"id":"QUE_TILDE1"},)"
            R"("message":"Falta una tilde en la palabra interrogativa o exclamativa."})";
  }
  body += "]}";
  ASSERT_GT(body.size(), 1'000'000u);

  auto reply = read_check_response(body);
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  ASSERT_EQ(reply->matches.size(), sentences);
  LtCorrection corrected =
      apply_accent_matches(text, *reply, [](std::string_view w) { return w == "que"; });
  EXPECT_EQ(corrected.changes.size(), sentences);
  std::string expected;
  for (std::size_t i = 0; i < sentences; ++i) expected += "no sé qué hacer. ";
  EXPECT_EQ(corrected.text, expected);
}

}  // namespace
}  // namespace talmora::text
