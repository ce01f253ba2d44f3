/*
 * Drives the whole summary build with a scripted model in place of a server. ScriptedModel hands
 * out its answers in order and records each request, so a test can check both the text that comes
 * out and what was asked to get it. The order of a script follows the order of the build: one
 * facts request per piece, with extra ones when an answer was cut off, then one selection request
 * per batch of fact lines. Bodies for short recordings are compared with fixture files byte by
 * byte.
 */
#include "talmora/resumen/lib/summary_builder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "talmora/resumen/server/chat_exchange.hpp"

namespace talmora::resumen {
namespace {

using ::testing::ElementsAre;

// Owns copies of the prompts, because the sender receives views that need not outlive the call.
struct Request {
  std::string system;
  std::string user;
  uint32_t max_tokens;
  bool cache_prompt;
};

// A model that answers from a script in order and records what it was asked.
struct ScriptedModel {
  std::deque<base::Result<ChatReply>> answers;
  std::vector<Request> requests;

  ChatSender sender() {
    // Captures this, so the ScriptedModel must outlive the sender and stay where it is.
    return [this](std::string_view system, std::string_view user, uint32_t max_tokens,
                  bool cache) -> base::Result<ChatReply> {
      requests.push_back({std::string(system), std::string(user), max_tokens, cache});
      // Once the script runs out, further requests succeed with a default reply. A test that cares
      // about the number of requests has to check requests.size() itself.
      if (answers.empty()) return ChatReply{};
      auto answer = answers.front();
      answers.pop_front();
      return answer;
    };
  }
};

struct ProgressCall {
  std::string step;
  std::size_t done;
  std::size_t total;
  bool operator==(const ProgressCall&) const = default;
};

// Joins n copies with single spaces, so the result counts as exactly n words; 0 gives an empty
// string.
std::string words(std::size_t n, std::string_view word = "palabra") {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += word;
  }
  return out;
}

std::vector<std::string> read_lines(const std::string& path) {
  // Binary mode keeps the bytes as they are in the file, since the lines are compared with request
  // bodies exactly. A file that cannot be opened gives no lines, and the size check in the caller
  // then fails.
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One recording with the model's two answers and the summary they must lead to. The name also
// selects the fixture file of expected requests.
struct ShortRecording {
  const char* name;
  bool is_law;
  std::vector<std::string> paragraphs;
  std::string facts_answer;
  std::string selection_answer;
  std::string summary;
};

TEST(SummaryBuilder, ShortRecordingsSendExactlyTheseBodiesAndAssembleTheSummary) {
  // In the consultation the answer "1" picks the first fact. "PA 150/95" is neither picked nor
  // caught by a keyword, so it appears only in the full account below.
  const std::vector<ShortRecording> cases = {
      {"consultation",
       false,
       {"[00:00:05] Hablante 1: Buenos días, ¿qué lo trae hoy?",
        "[00:00:12] Hablante 2: Tengo dolor de cabeza hace tres días y la presión en 150/95."},
       "[00:00:05]\n- Cefalea de 3 días\n[00:00:12]\n- PA 150/95",
       "1",
       "## Lo esencial\n* [00:00:05] Cefalea de 3 días\n\n## Desarrollo, en orden\n"
       "[00:00:05]\n- Cefalea de 3 días\n[00:00:12]\n- PA 150/95"},
      {"hearing",
       true,
       {"[00:01:00] Hablante 1: Se instala la audiencia inicial dentro del proceso 2024-00123.",
        "[00:02:30] Hablante 2: La parte demandante presenta recurso de reposición."},
       "[00:01:00]\n* Audiencia inicial, proceso 2024-00123\n[00:02:30]\n* Recurso de reposición "
       "de la demandante",
       "Ninguna",
       // Nothing picked: the first line holds no hearing keyword, the second holds
       // "recurso", so only the second is essential.
       "## Lo esencial\n* [00:02:30] Recurso de reposición de la demandante\n\n"
       "## Desarrollo, en orden\n[00:01:00]\n* Audiencia inicial, proceso 2024-00123\n"
       "[00:02:30]\n* Recurso de reposición de la demandante"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedModel model;
    // Facts come first, selection second: each recording fits in one piece and one batch, so two
    // answers are enough.
    model.answers = {ChatReply{c.facts_answer, false}, ChatReply{c.selection_answer, false}};
    std::vector<ProgressCall> progress;
    auto summary = build_summary(model.sender(), c.is_law, c.paragraphs,
                                 [&](std::string_view step, std::size_t done, std::size_t total) {
                                   progress.push_back({std::string(step), done, total});
                                 });
    ASSERT_TRUE(summary.ok()) << summary.error().message;
    EXPECT_EQ(*summary, c.summary);
    // Each step reports 0 before its first request and then once after each one finishes, so a
    // step with a single request gives two calls.
    EXPECT_THAT(progress,
                ElementsAre(ProgressCall{"hechos", 0, 1}, ProgressCall{"hechos", 1, 1},
                            ProgressCall{"esencial", 0, 1}, ProgressCall{"esencial", 1, 1}));

    // The fixture holds one JSON body per line, in the order the requests are sent.
    const auto expected =
        read_lines(std::string(TALMORA_RESUMEN_FIXTURES) + "/" + c.name + "_requests.txt");
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(model.requests.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const auto& r = model.requests[i];
      EXPECT_EQ(chat_request_body(r.system, r.user, r.max_tokens, r.cache_prompt), expected[i])
          << "request " << i;
    }
  }
}

TEST(SummaryBuilder, NoParagraphsMakeNoRequestAndGiveTheFallback) {
  ScriptedModel model;
  std::vector<ProgressCall> progress;
  auto summary = build_summary(model.sender(), false, {},
                               [&](std::string_view step, std::size_t done, std::size_t total) {
                                 progress.push_back({std::string(step), done, total});
                               });
  ASSERT_TRUE(summary.ok());
  EXPECT_TRUE(model.requests.empty());
  EXPECT_EQ(*summary,
            "## Lo esencial\n(No se encontraron decisiones, órdenes, cifras ni fechas que "
            "destacar; vea el desarrollo.)\n\n## Desarrollo, en orden\n");
  // With no pieces the facts step reports only "0 of 0", while the selection step still counts to
  // 1 of 1 although nothing was sent. A progress display must therefore cope with a total of zero.
  EXPECT_THAT(progress, ElementsAre(ProgressCall{"hechos", 0, 0}, ProgressCall{"esencial", 0, 1},
                                    ProgressCall{"esencial", 1, 1}));
}

TEST(SummaryBuilder, PiecesHoldWholeParagraphsUpToTheWordLimit) {
  const auto p600 = words(600, "a");
  const auto p300 = words(300, "b");
  const auto p200 = words(200, "c");
  // 600 + 300 = 900 words fit under 1000; adding 200 would make 1100, so the third paragraph opens
  // a new piece.
  EXPECT_THAT(split_into_pieces({p600, p300, p200}, 1000), ElementsAre(p600 + "\n\n" + p300, p200));
  const auto p2500 = words(2500);
  // A paragraph over the limit is kept whole as a piece of its own, and its neighbour does not
  // join it, whichever of the two comes first.
  EXPECT_THAT(split_into_pieces({p2500, p200}, 1000), ElementsAre(p2500, p200));
  EXPECT_THAT(split_into_pieces({p200, p2500}, 1000), ElementsAre(p200, p2500));
  EXPECT_TRUE(split_into_pieces({}, 1000).empty());
}

TEST(SummaryBuilder, LongTranscriptIsAskedPieceByPieceWithItsLabels) {
  // Three paragraphs of 600, 300 and 200 words: pieces [600 + 300] and [200].
  const std::vector<std::string> paragraphs = {"[00:00:01] " + words(599, "a"),
                                               "[00:05:00] " + words(299, "b"),
                                               "[00:09:00] " + words(199, "c")};
  ScriptedModel model;
  // Two facts answers, one per piece, then an empty selection answer.
  model.answers = {ChatReply{"[00:00:01] uno", false}, ChatReply{"[00:09:00] dos", false},
                   ChatReply{"", false}};
  std::vector<ProgressCall> progress;
  auto summary = build_summary(model.sender(), false, paragraphs,
                               [&](std::string_view step, std::size_t done, std::size_t total) {
                                 progress.push_back({std::string(step), done, total});
                               });
  ASSERT_TRUE(summary.ok());
  ASSERT_EQ(model.requests.size(), 3u);
  EXPECT_EQ(model.requests[0].user, "Parte 1 de 2 de la transcripción:\n\n" + paragraphs[0] +
                                        "\n\n" + paragraphs[1] +
                                        "\n\nAnota todos los hechos relevantes de esta parte.");
  EXPECT_EQ(model.requests[1].user, "Parte 2 de 2 de la transcripción:\n\n" + paragraphs[2] +
                                        "\n\nAnota todos los hechos relevantes de esta parte.");
  // Facts requests may write up to 3000 tokens; the selection only has to list numbers and gets
  // 600.
  EXPECT_EQ(model.requests[0].max_tokens, 3000u);
  EXPECT_EQ(model.requests[2].max_tokens, 600u);
  EXPECT_FALSE(model.requests[0].cache_prompt);
  EXPECT_THAT(progress, ElementsAre(ProgressCall{"hechos", 0, 2}, ProgressCall{"hechos", 1, 2},
                                    ProgressCall{"hechos", 2, 2}, ProgressCall{"esencial", 0, 1},
                                    ProgressCall{"esencial", 1, 1}));
}

TEST(SummaryBuilder, TruncatedFactsAreAskedAgainInHalves) {
  // Five paragraphs: the first two, then the last three.
  std::vector<std::string> paragraphs;
  // Stamps run from [00:00:01] to [00:00:05], so each paragraph can be told apart in the requests.
  // The split is by count, 5 / 2 = 2, which puts the odd paragraph in the second half.
  for (int i = 1; i <= 5; ++i) paragraphs.push_back("[00:00:0" + std::to_string(i) + "] p");
  const std::string piece = paragraphs[0] + "\n\n" + paragraphs[1] + "\n\n" + paragraphs[2] +
                            "\n\n" + paragraphs[3] + "\n\n" + paragraphs[4];
  ScriptedModel model;
  // The second field marks an answer cut off at the token limit. Its text is thrown away and
  // replaced by the answers for the two halves, joined with a line break.
  model.answers = {ChatReply{"cortado", true}, ChatReply{"A", false}, ChatReply{"B", false}};
  auto facts = extract_facts(model.sender(), false, piece, "1 de 1");
  ASSERT_TRUE(facts.ok());
  EXPECT_EQ(*facts, "A\nB");
  ASSERT_EQ(model.requests.size(), 3u);
  // The trailing "Anota" is the start of the fixed instruction, so a match proves that this half
  // ends after the second paragraph.
  EXPECT_NE(model.requests[1].user.find(paragraphs[0] + "\n\n" + paragraphs[1] + "\n\nAnota"),
            std::string::npos);
  // The leading colon ends the fixed heading, so a match proves that this half starts at the third
  // paragraph and nothing is sent twice.
  EXPECT_NE(model.requests[2].user.find(":\n\n" + paragraphs[2] + "\n\n" + paragraphs[3] + "\n\n" +
                                        paragraphs[4] + "\n\nAnota"),
            std::string::npos);

  // One paragraph: halved by words from 200 on; below that the truncated text stays.
  ScriptedModel by_words;
  by_words.answers = {ChatReply{"cortado", true}, ChatReply{"A", false}, ChatReply{"B", false}};
  // 100 + 100 = 200 words is the smallest size that is still halved. The two spaces at the cut
  // belong to neither half, as the request check below shows for the first.
  ASSERT_EQ(
      *extract_facts(by_words.sender(), false, words(100, "x") + "  " + words(100, "y"), "1 de 1"),
      "A\nB");
  EXPECT_NE(by_words.requests[1].user.find(":\n\n" + words(100, "x") + "\n\n"), std::string::npos);

  ScriptedModel too_short;
  too_short.answers = {ChatReply{"cortado", true}};
  // One word fewer and there is no second request: the cut-off text is returned as it is, which
  // also keeps the halving from going on without end.
  EXPECT_EQ(*extract_facts(too_short.sender(), false, words(199), "1 de 1"), "cortado");
  EXPECT_EQ(too_short.requests.size(), 1u);
}

TEST(SummaryBuilder, FirstFailedRequestEndsTheSummary) {
  ScriptedModel model;
  // The whole piece is cut off, then its first half fails. The third answer is there to show that
  // it is not used.
  model.answers = {ChatReply{"cortado", true}, base::error("El modelo de resumen no respondió: x"),
                   ChatReply{"B", false}};
  auto summary = build_summary(model.sender(), false, {"p1", "p2"}, [](auto, auto, auto) {});
  ASSERT_FALSE(summary.ok());
  EXPECT_EQ(summary.error().message, "El modelo de resumen no respondió: x");
  EXPECT_EQ(model.requests.size(), 2u);  // the second half is not asked
}

TEST(SummaryBuilder, InventedStampsAreRepairedThenUnknownOnesDeleted) {
  const std::vector<std::string> paragraphs = {"[00:05:12] uno", "[00:06:40] dos"};
  ScriptedModel model;
  // The piece starts at [00:05:12], so the unknown [00:07:00] is rewritten to that stamp.
  // [00:06:40] belongs to a paragraph and stays, even in the middle of a line.
  model.answers = {ChatReply{"[00:07:00]\n- Losartán 50 mg\n- visto en [00:06:40]", false},
                   ChatReply{"", false}};
  auto summary = build_summary(model.sender(), false, paragraphs, [](auto, auto, auto) {});
  ASSERT_TRUE(summary.ok());
  EXPECT_EQ(*summary,
            "## Lo esencial\n* [00:05:12] Losartán 50 mg\n\n## Desarrollo, en orden\n"
            "[00:05:12]\n- Losartán 50 mg\n- visto en [00:06:40]");

  // A piece whose first paragraph has no stamp keeps the model's stamps; the final
  // pass then deletes those of no paragraph, with the space after them.
  ScriptedModel plain;
  // "[1]" does not have the shape of a stamp and survives. The selection answer is empty, so the
  // line gets into the essential part through its keywords alone.
  plain.answers = {ChatReply{"[00:07:00] Control en un mes [1] y [00:05:12]", false},
                   ChatReply{"", false}};
  auto unstamped = build_summary(plain.sender(), false, {"sin marca", "[00:05:12] dos"},
                                 [](auto, auto, auto) {});
  ASSERT_TRUE(unstamped.ok());
  EXPECT_EQ(*unstamped,
            "## Lo esencial\n* Control en un mes [1] y [00:05:12]\n\n"
            "## Desarrollo, en orden\nControl en un mes [1] y [00:05:12]");
}

TEST(SummaryBuilder, SelectionBatchesOf120MarkOnlyTheirOwnLines) {
  std::string facts;
  // None of these lines holds a keyword, so only the selection answers can make one essential.
  for (int i = 1; i <= 250; ++i) facts += "- hecho " + std::to_string(i) + "\n";
  ScriptedModel model;
  // 250 lines make batches of 120, 120 and 10, so the script has one facts answer and three
  // selections. The second batch covers 121 to 240: of its answer only 130 counts, 5 and 250 lie
  // outside, and the last number is too large for any line and must be ignored without an error.
  model.answers = {ChatReply{facts, false}, ChatReply{"", false},
                   ChatReply{"5, 130 y 250; 99999999999999999999999", false}, ChatReply{"", false}};
  auto summary = build_summary(model.sender(), false, {"texto"}, [](auto, auto, auto) {});
  ASSERT_TRUE(summary.ok());
  ASSERT_EQ(model.requests.size(), 4u);
  // Index 0 is the facts request and 1 the first batch, so 2 is the second. Numbering runs on
  // across batches, which is what lets an answer name a line without ambiguity.
  EXPECT_TRUE(model.requests[2].user.starts_with("Hechos:\n\n121. hecho 121\n"));
  EXPECT_TRUE(
      model.requests[2].user.ends_with("240. hecho 240\n\nNúmeros de los hechos esenciales:"));
  EXPECT_TRUE(model.requests[3].user.starts_with("Hechos:\n\n241. hecho 241\n"));
  EXPECT_TRUE(summary->starts_with("## Lo esencial\n* hecho 130\n\n## Desarrollo"));
}

}  // namespace
}  // namespace talmora::resumen
