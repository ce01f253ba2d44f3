/*
 * Guesses whether a single word names a disease, an exam, a procedure or a drug from how it ends.
 * Three embedded lists of endings are folded once, on first use, into one table sorted longest
 * first and split by last byte. A lookup tries just the endings that share the word's last byte,
 * and the first that fits decides the kind unless the word is in the dictionary list.
 */
#include "talmora/text/terms/finding_form.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "../pipeline/list_words.hpp"
#include "talmora/text/terms/term_key.hpp"
#include "talmora/text/terms/term_lists.hpp"

namespace talmora::embedded {
std::string_view list_terminaciones_de_hallazgo();
std::string_view list_terminaciones_de_procedimiento();
std::string_view list_terminaciones_de_medicamento();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

// Letters a word must keep before its ending: "dosis" and "coma" are too short to be named
// by it.
constexpr std::size_t kMinStem = 3;

struct FormEnding {
  std::string folded;
  TermKind kind;
};

struct Endings {
  std::vector<FormEnding> all;  // longest first
  // the endings by their last byte, longest first: most words have none to try
  std::array<std::vector<FormEnding>, 256> by_last_byte;
};

const Endings& endings() {
  static const Endings all = [] {
    Endings e;
    for (const std::string_view line : list_lines(embedded::list_terminaciones_de_hallazgo())) {
      e.all.push_back({fold_word(line), TermKind::kEnfermedad});
    }
    for (const std::string_view line :
         list_lines(embedded::list_terminaciones_de_procedimiento())) {
      const std::size_t tab = line.find('\t');
      // A procedure line may carry a kind after a tab: exactly "examen" makes it an exam, while
      // any other text, or no tab, leaves it a procedure.
      const TermKind kind = tab != std::string_view::npos && line.substr(tab + 1) == "examen"
                                ? TermKind::kExamen
                                : TermKind::kProcedimiento;
      e.all.push_back({fold_word(line.substr(0, tab)), kind});
    }
    for (const std::string_view line : list_lines(embedded::list_terminaciones_de_medicamento())) {
      e.all.push_back({fold_word(line), TermKind::kMedicamento});
    }
    // Longest first lets a specific ending win over a shorter one it contains. The sort is stable,
    // so an ending listed twice keeps the kind of the list read first: finding, then procedure,
    // then drug.
    std::stable_sort(e.all.begin(), e.all.end(), [](const FormEnding& a, const FormEnding& b) {
      return a.folded.size() > b.folded.size();
    });
    for (const FormEnding& ending : e.all) {
      e.by_last_byte[static_cast<unsigned char>(ending.folded.back())].push_back(ending);
    }
    return e;
  }();
  return all;
}

const ListWords& dictionary_words() {
  static const ListWords words(finding_form_words().text);
  return words;
}

}  // namespace

std::optional<TermKind> kind_by_form(const ReviewWord& word) {
  const std::string& folded = word.folded;
  const Endings& e = endings();
  // This also guarantees the two last bytes read below exist.
  if (folded.size() <= kMinStem) return std::nullopt;
  const std::vector<FormEnding>& tried = e.by_last_byte[static_cast<unsigned char>(folded.back())];
  const char before_last = folded[folded.size() - 2];
  const auto ending = std::find_if(tried.begin(), tried.end(), [&](const FormEnding& end) {
    const std::string& tail = end.folded;
    // Comparing the second-last byte first spares most full comparisons; it relies on endings of
    // at least two bytes. A four-letter ending needs a word of seven or more.
    return tail[tail.size() - 2] == before_last && folded.size() >= tail.size() + kMinStem &&
           folded.ends_with(tail);
  });
  // A digit, hyphen or non-ASCII letter rules the word out, and a dictionary word gets no kind
  // however it ends.
  if (ending == tried.end() ||
      !std::all_of(folded.begin(), folded.end(), [](char c) { return c >= 'a' && c <= 'z'; }) ||
      dictionary_words().contains(folded)) {
    return std::nullopt;
  }
  return ending->kind;
}

}  // namespace talmora::text
