#include "talmora/text/terms/review_terms.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "talmora/text/terms/review_text.hpp"
#include "term_fixture.hpp"

namespace talmora::text {
namespace {

using ::testing::ElementsAre;
using testing::fixture_index;
using ::testing::IsEmpty;

using Found = std::vector<std::pair<std::string, TermKind>>;

Found found(std::string_view text) {
  Found out;
  for (const auto& finding : review_terms(fixture_index(), text)) {
    out.emplace_back(finding.text, finding.kind);
  }
  return out;
}

constexpr auto kMed = TermKind::kMedicamento;
constexpr auto kDis = TermKind::kEnfermedad;
constexpr auto kAna = TermKind::kAnatomia;
constexpr auto kExa = TermKind::kExamen;
constexpr auto kPro = TermKind::kProcedimiento;

TEST(ReviewTerms, OffsetsCountCharactersEndExclusive) {
  const auto findings = review_terms(fixture_index(), "Náuseas y dolor");
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0], (TermFinding{"dolor", {}, 10, 15, kDis}));

  // a multi-word term keeps whatever lies between its words; a leading hyphen is no part
  // of a word
  const auto spread = review_terms(fixture_index(), "Dx: hipertensión\narterial. -Paracetamol");
  ASSERT_EQ(spread.size(), 2u);
  EXPECT_EQ(spread[0].text, "hipertensión\narterial");
  EXPECT_EQ(spread[0].start_char, 4u);
  EXPECT_EQ(spread[0].end_char, 25u);
  EXPECT_EQ(spread[1].text, "Paracetamol");
  EXPECT_EQ(spread[1].start_char, 28u);
  EXPECT_EQ(spread[1].end_char, 39u);
}

// Offsets count Unicode scalar values: an emoji outside the BMP is one (two UTF-16 units,
// four bytes), a combining mark is one of its own and closes the word before it.
TEST(ReviewTerms, OffsetsCountScalarValuesWhateverPrecedesTheTerm) {
  struct Case {
    std::string text;
    std::size_t start, end;
  };
  const std::vector<Case> cases = {
      {"\U0001F642 dolor", 2, 7},
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467 dolor.", 6, 11},
      {"Na\u0301useas y dolor", 11, 16},
      {"\u00ADdolor", 1, 6},
      {"x\u200Bdolor", 2, 7},
      {"\uFFFD dolor", 2, 7},
      // ill-formed UTF-8: a surrogate, an overlong form, past U+10FFFF, a cut sequence; each
      // bad byte is one character
      {"\xED\xA0\x80 dolor", 4, 9},
      {"\xC0\xAF dolor", 3, 8},
      {"\xF4\x90\x80\x80 dolor", 5, 10},
      {"\xE2\x82 dolor", 2, 7},
      {"dolor", 0, 5},
  };
  for (const auto& c : cases) {
    const auto findings = review_terms(fixture_index(), c.text);
    ASSERT_EQ(findings.size(), 1u) << c.text;
    EXPECT_EQ(findings[0], (TermFinding{"dolor", {}, c.start, c.end, kDis})) << c.text;
  }
  // bytes that are no UTF-8 neither stop the review nor end up in a finding
  const auto invalid = review_terms(fixture_index(), "\xff\xfe dolor \xc3");
  ASSERT_EQ(invalid.size(), 1u);
  EXPECT_EQ(invalid[0].text, "dolor");
}

TEST(ReviewTerms, ScanFindsTheLongestTermIgnoringCaseAndAccents) {
  struct Case {
    std::string text;
    Found expected;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {" ,.; -- ", {}},
      {"Paracetamol 500 mg o PARACETAMÓL", {{"Paracetamol", kMed}, {"PARACETAMÓL", kMed}}},
      // a hyphen inside a word joins it: no term spelt this way
      {"para-cetamol", {}},
      {"hipertensión arterial", {{"hipertensión arterial", kDis}}},
      {"hipertensión y más", {{"hipertensión", kDis}}},
      {"endoscopia de vías digestivas altas", {{"endoscopia de vías digestivas altas", kPro}}},
      {"Cuadro Hemático normal", {{"Cuadro Hemático", kExa}}},
      // a measured electrolyte is an exam; alone, or in a longer term, it is a medicine
      {"sodio 140 y potasio 3,5", {{"sodio", kExa}, {"potasio", kExa}}},
      {"control de sodio", {{"sodio", kMed}}},
      {"sodio alto", {{"sodio", kMed}}},
      {"cloruro de sodio 0,9", {{"cloruro de sodio", kMed}}},
      // idioms and names are never reviewed, whatever body part they name
      {"mano de obra", {}},
      {"arco iris", {}},
      {"cadena de radio", {}},
      {"mano de obra y dolor", {{"dolor", kDis}}},
      // de pie: standing, unless the words around it show a foot
      {"paciente de pie con dolor", {{"dolor", kDis}}},
      {"uña de pie con dolor", {{"pie", kAna}, {"dolor", kDis}}},
      {"dolor de pie derecho", {{"dolor de pie", kDis}}},
      // an anatomy phrase built around a term is reported instead of the term
      {"arteria hepática derecha", {{"arteria hepática derecha", kAna}}},
      {"Arteria hepática", {{"Arteria hepática", kAna}}},
  };
  for (const auto& c : cases) EXPECT_EQ(found(c.text), c.expected) << c.text;
}

TEST(ReviewTerms, LookAlikesOnlyForMedicinesExamsAndProcedures) {
  const auto findings =
      review_terms(fixture_index(), "Hidralazina, colonoscopia, Doxa, dolor e hígado.");
  ASSERT_EQ(findings.size(), 5u);
  EXPECT_EQ(findings[0].kind, kMed);
  EXPECT_THAT(findings[0].confusable, ElementsAre("hidroxizina"));
  EXPECT_EQ(findings[1].kind, kExa);
  EXPECT_THAT(findings[1].confusable, ElementsAre("colposcopia"));
  // a four-character name gets none, although its pair is listed
  EXPECT_EQ(findings[2].text, "Doxa");
  EXPECT_THAT(findings[2].confusable, IsEmpty());
  EXPECT_EQ(findings[3].kind, kDis);
  EXPECT_THAT(findings[3].confusable, IsEmpty());
  EXPECT_EQ(findings[4].kind, kAna);
  EXPECT_THAT(findings[4].confusable, IsEmpty());
}

// The index remembers look-alike answers across reviews; threads that share a fresh copy
// fill that memory at once and must all read the answers a lone review gives.
TEST(ReviewTerms, SharedIndexGivesEveryThreadTheSameLookAlikes) {
  const std::string text = "Hidralazina y colonoscopia; hidralazina otra vez. Doxa.";
  const auto expected = review_terms(fixture_index(), text);
  ASSERT_THAT(expected[0].confusable, ElementsAre("hidroxizina"));
  const TermIndex index = fixture_index();
  std::vector<std::vector<TermFinding>> seen(4);
  {
    std::vector<std::jthread> threads;
    for (auto& findings : seen) {
      threads.emplace_back([&] {
        for (int round = 0; round < 5; ++round) findings = review_terms(index, text);
      });
    }
  }
  for (const auto& findings : seen) EXPECT_EQ(findings, expected);
}

TEST(ReviewTerms, ElectrolyteMeasuredBecomesAnExamWithExamLookAlikes) {
  TermLists lists;
  lists.exams = {"sodio sérico"};
  lists.active_principles = {"sodio", "sodium"};
  const TermIndex index = build_term_index(lists);
  const auto measured = review_terms(index, "Sodio 140");
  ASSERT_EQ(measured.size(), 1u);
  EXPECT_EQ(measured[0].kind, kExa);
  EXPECT_THAT(measured[0].confusable, IsEmpty());
  const auto named = review_terms(index, "Sodio");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].kind, kMed);
  EXPECT_THAT(named[0].confusable, ElementsAre("sodium"));
}

// Candidates are named by their first word and the order they were added in; those that
// start at one word keep that order.
TEST(ReviewTerms, SortByWordKeepsTheOrderOfCandidatesAtOneWord) {
  struct Case {
    std::vector<std::size_t> first_words;
    std::vector<std::string> sorted;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{0, 2, 2, 5}, {"0.0", "2.1", "2.2", "5.3"}},
      // a pass appended candidates before, between and after those in order
      {{1, 4, 6, 4, 0, 6, 1}, {"0.4", "1.0", "1.6", "4.1", "4.3", "6.2", "6.5"}},
      {{3, 2, 1, 0, 1}, {"0.3", "1.2", "1.4", "2.1", "3.0"}},
  };
  for (const auto& c : cases) {
    std::vector<TermCandidate> candidates;
    for (std::size_t i = 0; i < c.first_words.size(); ++i) {
      TermCandidate candidate;
      candidate.first_word = c.first_words[i];
      candidate.text = std::to_string(c.first_words[i]) + "." + std::to_string(i);
      candidates.push_back(candidate);
    }
    sort_by_word(candidates);
    std::vector<std::string> sorted;
    for (const auto& candidate : candidates) sorted.push_back(candidate.text);
    EXPECT_EQ(sorted, c.sorted);
  }
}

TEST(TermKind, SerialisedNames) {
  EXPECT_EQ(term_kind_name(kMed), "medicamento");
  EXPECT_EQ(term_kind_name(kDis), "enfermedad");
  EXPECT_EQ(term_kind_name(kAna), "anatomia");
  EXPECT_EQ(term_kind_name(kExa), "examen");
  EXPECT_EQ(term_kind_name(kPro), "procedimiento");
}

}  // namespace
}  // namespace talmora::text
