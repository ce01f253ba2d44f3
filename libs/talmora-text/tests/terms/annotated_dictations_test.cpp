// Realistic dictations annotated by hand with what a physician must see flagged
// (fixtures/dictados_anotados.txt): how much of it the review finds whole, and how many
// findings name nothing annotated.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "talmora/base/unicode.hpp"
#include "talmora/text/terms/review_terms.hpp"
#include "talmora/text/terms/term_index.hpp"
#include "talmora/text/terms/term_key.hpp"

namespace talmora::text {
namespace {

// Reads annotated dictations from a text fixture, runs the term review on each one's text and
// compares the findings with the terms listed for it. The parser gathers each dictation's text and
// its terms per category. A tally over a range of dictations then counts annotated terms, matches
// and stray findings, printing each miss and stray. The test holds every block of thirty
// dictations to its own limits, so a loss in one block cannot hide behind a gain in another.
struct Dictation {
  std::string text;
  std::map<std::string, std::vector<std::string>> terms;  // "med", "enf", "exa"
};

// Blank pieces are dropped, so a category line with nothing after its colon gives an empty list,
// which adds nothing to the counts.
std::vector<std::string> split_terms(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string term;
  while (std::getline(in, term, '|')) {
    const std::string_view trimmed = base::trim_white_space(term);
    if (!trimmed.empty()) out.emplace_back(trimmed);
  }
  return out;
}

// A file that cannot be opened yields an empty list, which the test's size check turns into a
// failure.
std::vector<Dictation> read_dictations() {
  std::ifstream in(std::string(TALMORA_TERMS_FIXTURES_DIR) + "/dictados_anotados.txt");
  std::vector<Dictation> dictations;
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("## ")) {
      dictations.emplace_back();
      continue;
    }
    // The "## " test must come first, since this one skips every line starting with "#".
    if (dictations.empty() || line.empty() || line.starts_with("#")) continue;
    const std::string head = line.substr(0, line.find(':'));
    if (head == "med" || head == "enf" || head == "exa") {
      dictations.back().terms[head] = split_terms(line.substr(head.size() + 1));
    } else {
      // Text lines are appended with no separator between them.
      dictations.back().text += line;
    }
  }
  return dictations;
}

bool of_category(TermKind kind, const std::string& category) {
  if (category == "med") return kind == TermKind::kMedicamento;
  if (category == "enf") return kind == TermKind::kEnfermedad;
  return kind == TermKind::kExamen || kind == TermKind::kProcedimiento;
}

// What the review found in one set of dictations.
struct Tally {
  std::map<std::string, int> annotated;
  std::map<std::string, int> found;
  int wrong = 0;
};

// Covers indexes from first up to but not including end; end must not exceed the list's size.
Tally tally(const TermIndex& index, const std::vector<Dictation>& dictations, std::size_t first,
            std::size_t end) {
  Tally t;
  for (std::size_t i = first; i < end; ++i) {
    const Dictation& dictation = dictations[i];
    const std::vector<TermFinding> findings = review_terms(index, dictation.text);
    // Holds the terms of all categories together, so an annotated term found under another
    // category's kind counts as missed but not as wrong.
    std::set<std::string> all;
    for (const auto& [category, terms] : dictation.terms) {
      for (const std::string& term : terms) {
        all.insert(fold_word(term));
        ++t.annotated[category];
        bool seen = false;
        for (const TermFinding& finding : findings) {
          // The whole folded text must be equal, so a finding that covers only part of a term does
          // not count.
          seen = seen || (of_category(finding.kind, category) &&
                          fold_word(finding.text) == fold_word(term));
        }
        if (seen) {
          ++t.found[category];
        } else {
          std::cout << "  " << i + 1 << " no hallado: " << term << "\n";
        }
      }
    }
    for (const TermFinding& finding : findings) {
      // Anatomy has no annotated category, so its findings are never counted as wrong.
      if (finding.kind != TermKind::kAnatomia && all.count(fold_word(finding.text)) == 0) {
        ++t.wrong;
        std::cout << "  " << i + 1 << " no anotado: " << finding.text << "\n";
      }
    }
  }
  std::cout << "dictados " << first + 1 << "-" << end;
  for (const char* category : {"med", "enf", "exa"}) {
    std::cout << " " << category << " " << t.found[category] << "/" << t.annotated[category];
  }
  std::cout << " no anotados " << t.wrong << "\n";
  return t;
}

TEST(AnnotatedDictations, MostTermsFoundWholeAndAlmostNothingElse) {
  static const TermIndex index = build_term_index();
  const std::vector<Dictation> dictations = read_dictations();
  // The eight blocks of thirty below index up to 239 without a bounds check, so a shorter list
  // must stop the test here.
  ASSERT_EQ(dictations.size(), 240u);
  // what the review reached on each set; a change that loses any of it fails here
  struct Floor {
    std::size_t first;
    // The first three are minimum percentages found; wrong is a maximum count.
    int med, enf, exa, wrong;
  };
  for (const Floor floor :
       {Floor{0, 100, 100, 100, 0}, Floor{30, 100, 97, 100, 0}, Floor{60, 100, 100, 100, 0},
        Floor{90, 100, 100, 100, 0}, Floor{120, 100, 100, 100, 0}, Floor{150, 100, 100, 100, 0},
        Floor{180, 100, 87, 92, 4}, Floor{210, 97, 82, 88, 10}}) {
    Tally t = tally(index, dictations, floor.first, floor.first + 30);
    // Cross-multiplying avoids rounding and division by zero: with a floor of 87 and 40 annotated,
    // 35 found passes (3500 against 3480) and 34 fails.
    EXPECT_GE(t.found["med"] * 100, t.annotated["med"] * floor.med) << floor.first;
    EXPECT_GE(t.found["enf"] * 100, t.annotated["enf"] * floor.enf) << floor.first;
    EXPECT_GE(t.found["exa"] * 100, t.annotated["exa"] * floor.exa) << floor.first;
    EXPECT_LE(t.wrong, floor.wrong) << floor.first;
  }
}

}  // namespace
}  // namespace talmora::text
