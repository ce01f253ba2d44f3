// Checks every embedded list against the form its readers rely on: the bytes compiled in
// equal the data file, the header, the line ends, the line format, and the order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/file_io.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/text/spelling/strip_accents.hpp"
#include "talmora/text/terms/term_lists.hpp"

namespace talmora::text {
namespace {

// A form claims exactly one of these, and HasItsLineEnds proves it by counting LF and CRLF ends
// separately. kMixed needs at least one of both, so a mixed list whose ends are made uniform must
// change its form here too.
enum class LineEnds { kLf, kCrLf, kMixed };
enum class Format {
  kTerm,   // one term of 1 to 6 words
  kBrand,  // a brand, optionally TAB and its active principle
  kPair,   // name TAB name
  kName,   // one name of 1 to 6 words (the local list)
  kWord,   // one word without blanks
};

// The expectations for one list, and the parameter of every EmbeddedListTest. list_forms() fills
// it by position, so the field order matters: lower_case and sorted are neighbouring bools, and
// swapping them would still compile.
struct ListForm {
  EmbeddedList list;
  LineEnds ends;
  Format format;
  // A value of 1 is a minimum and any other value is exact; see OpensWithItsSpanishHeader.
  std::size_t header_lines;  // leading "#" lines (0: none allowed)
  bool lower_case;
  bool sorted;  // byte order, strictly increasing
  // Whole entries, matched byte for byte with accents and case. A brand or pair row therefore
  // carries its TAB, as in "Abalpin\tamlodipino".
  std::vector<std::string> required_rows;
};

// Names the list in test output instead of dumping the struct's bytes.
void PrintTo(const ListForm& form, std::ostream* out) {
  *out << form.list.file_name;
}

// The table that drives the suite. The first fourteen forms take their list by its position in
// term_lists(), so reordering that function's result pairs lists with the wrong expectations; the
// last four come from accessors of their own.
std::vector<ListForm> list_forms() {
  const auto t = term_lists();
  return {
      {t[0],
       LineEnds::kLf,
       Format::kTerm,
       1,
       false,
       true,
       {"abductor corto del pulgar", "costilla cervical", "arteria hepática",
        "arterias hepáticas"}},
      {t[1],
       LineEnds::kLf,
       Format::kTerm,
       1,
       false,
       true,
       {"aborto espontáneo", "costilla cervical", "apendicitis aguda"}},
      {t[2], LineEnds::kLf, Format::kTerm, 1, false, true, {"aberrometría"}},
      {t[3], LineEnds::kLf, Format::kTerm, 1, false, true, {"ablación de pestañas"}},
      {t[4], LineEnds::kLf, Format::kBrand, 1, false, true, {"Abalam", "Abalpin\tamlodipino"}},
      {t[5], LineEnds::kLf, Format::kPair, 1, false, false, {"colonoscopia\tcolposcopia"}},
      {t[6], LineEnds::kLf, Format::kPair, 1, false, false, {"hidralazina\thidroxizina"}},
      {t[7], LineEnds::kCrLf, Format::kTerm, 1, false, false, {"tronco encefálico"}},
      {t[8], LineEnds::kMixed, Format::kTerm, 1, false, false, {"hipocondrio derecho"}},
      {t[9],
       LineEnds::kLf,
       Format::kTerm,
       1,
       false,
       false,
       {"hipertensión arterial", "hepatitis B"}},
      {t[10],
       LineEnds::kLf,
       Format::kTerm,
       1,
       false,
       false,
       {"cuadro hemático", "albúmina", "electrolitos", "hepatitis B", "sodio"}},
      {t[11],
       LineEnds::kLf,
       Format::kTerm,
       1,
       false,
       false,
       {"endoscopia de vías digestivas altas"}},
      {t[12],
       LineEnds::kCrLf,
       Format::kTerm,
       3,
       true,
       true,
       {"abacavir zidovudina lamivudina", "amlodipino y diuréticos", "amlodipino",
        "metformina mas linagliptina", "cefadroxilo monohidrato", "acetato de aluminio",
        "ferroso fumarato", "ferroso sulfato", "albúmina", "electrolitos", "ácido fusídico"}},
      {t[13], LineEnds::kLf, Format::kTerm, 1, false, false, {"acetaminofén"}},
      {local_drug_names(),
       LineEnds::kLf,
       Format::kName,
       0,
       false,
       false,
       {"acetaminofén", "ibuprofeno", "naproxeno", "diclofenaco", "dipirona", "tramadol",
        "troponina", "preeclampsia", "hipertensión arterial", "diabetes mellitus", "vitamina D"}},
      {clinical_words(), LineEnds::kLf, Format::kWord, 2, true, true, {"abalam", "abalpin"}},
      {finding_form_words(),
       LineEnds::kLf,
       Format::kWord,
       2,
       true,
       true,
       {"dosis", "nostalgia", "injuria", "academia", "sintoma", "nuria"}},
      {everyday_medicine_names(),
       LineEnds::kLf,
       Format::kTerm,
       1,
       false,
       false,
       {"hierro", "sodio", "Balance", "Meta", "Activa"}},
  };
}

// Builds the test name suffix from the file name. googletest accepts only letters, digits and
// underscores there and requires unique names, so '.' and '-' become '_': "a-b.txt" gives
// "a_b_txt". Two file names that differ only in those characters would collide.
std::string form_name(const ::testing::TestParamInfo<ListForm>& info) {
  std::string name(info.param.list.file_name);
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '.' || c == '-'; }, '_');
  return name;
}

// The raw lines of a text (split at LF, the LF removed, a CR left in place).
std::vector<std::string_view> raw_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // The loop stops once the text is used up, so a final LF adds no empty line: "a\nb\n" gives "a"
  // and "b", while "a\n\nb\n" gives "a", "" and "b". An empty text gives no lines.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    // A last line without LF has been pushed whole by now. Going on would compute npos + 1, which
    // wraps to 0, so nothing would be removed and the loop would never end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Drops one CR at most, so the same checks serve LF and CRLF lists.
std::string_view without_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

class EmbeddedListTest : public ::testing::TestWithParam<ListForm> {};

TEST_P(EmbeddedListTest, CompiledBytesEqualTheDataFile) {
  const ListForm& form = GetParam();
  // The data directory is a macro the build must define. The file is read when the test runs, so a
  // data file edited without rebuilding the embedded copy fails here.
  const auto path = std::filesystem::path(TALMORA_TEXT_DATA_DIR) / form.list.file_name;
  const auto file = base::read_file(path);
  ASSERT_TRUE(file.has_value()) << path;
  // Comparing inside EXPECT_TRUE keeps the failure message down to the path; EXPECT_EQ would print
  // both texts.
  EXPECT_TRUE(*file == form.list.text) << path;
}

TEST_P(EmbeddedListTest, HasItsLineEnds) {
  const ListForm& form = GetParam();
  const std::string_view text = form.list.text;
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.back(), '\n') << "the last line must end";
  std::size_t crlf = 0;
  std::size_t lf = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR is only checked here and counted at the LF after it, so each line end counts once:
    // "a\r\nb\n" gives crlf 1 and lf 1.
    if (text[i] == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "lone CR at byte " << i;
    } else if (text[i] == '\n') {
      (i > 0 && text[i - 1] == '\r' ? crlf : lf) += 1;
    }
  }
  // The text is known to end in LF, so at least one counter is above zero. Requiring one to be
  // zero is thus enough to show that the other kind is present.
  switch (form.ends) {
    case LineEnds::kLf:
      EXPECT_EQ(crlf, 0u);
      break;
    case LineEnds::kCrLf:
      EXPECT_EQ(lf, 0u);
      break;
    case LineEnds::kMixed:
      EXPECT_GT(lf, 0u);
      EXPECT_GT(crlf, 0u);
      break;
  }
}

TEST_P(EmbeddedListTest, OpensWithItsSpanishHeader) {
  const ListForm& form = GetParam();
  const auto lines = raw_lines(form.list.text);
  std::size_t header = 0;
  // Counts only the unbroken run of "#" lines at the top; section titles further down are not part
  // of it.
  while (header < lines.size() && lines[header].starts_with("#")) {
    EXPECT_TRUE(lines[header].starts_with("# ")) << lines[header];
    // The size is in bytes without the CR, so a CRLF list gets no extra byte: "# Palabras" has 10
    // and fails.
    EXPECT_GT(without_cr(lines[header]).size(), 10u) << "a header line says something";
    ++header;
  }
  // With 1, a longer run of "#" lines also passes. With 3 there must be exactly three, and with 0
  // the first line must already be an entry.
  if (form.header_lines == 1) {
    EXPECT_GE(header, 1u) << "at least one header line";
  } else {
    EXPECT_EQ(header, form.header_lines);
  }
  // A byte order mark is itself valid UTF-8, so it needs its own check. In a list with no header,
  // the header count would not reveal it.
  EXPECT_TRUE(base::is_valid_utf8(form.list.text));
  EXPECT_FALSE(form.list.text.starts_with("\xEF\xBB\xBF")) << "no byte order mark";
}

TEST_P(EmbeddedListTest, EveryEntryHasTheLineFormat) {
  const ListForm& form = GetParam();
  // Holds views without the CR, so in a mixed list "x\r\n" and "x\n" count as a repeat.
  std::set<std::string_view> seen;
  std::string_view previous;
  std::size_t entries = 0;
  for (const std::string_view raw : raw_lines(form.list.text)) {
    const std::string_view line = without_cr(raw);
    // Applies anywhere in the list, so no entry can begin with "#".
    if (line.starts_with("#")) continue;  // header and section titles
    ASSERT_FALSE(line.empty()) << "no blank lines";
    ++entries;
    EXPECT_EQ(base::trim_white_space(line), line) << "no blanks around: [" << line << "]";
    EXPECT_EQ(line.find("  "), std::string_view::npos) << line;
    EXPECT_TRUE(seen.insert(line).second) << "repeated: " << line;
    if (form.lower_case) {
      EXPECT_EQ(base::to_lower(line), line);
    }
    // previous starts empty and sorts before any entry, as blank lines were refused above. The
    // comparison is by unsigned bytes, not Spanish collation: "á" starts with byte 0xC3, so
    // "ácido" comes after "zinc".
    if (form.sorted) {
      EXPECT_LT(previous, line) << "out of byte order";
      previous = line;
    }
    const std::size_t tab = line.find('\t');
    const std::size_t tabs = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
    const auto word_count = [](std::string_view s) { return base::split_words(s).size(); };
    switch (form.format) {
      case Format::kTerm:
      case Format::kName:
        EXPECT_EQ(tabs, 0u) << line;
        EXPECT_LE(word_count(line), 7u) << line;
        break;
      case Format::kBrand:
        EXPECT_LE(tabs, 1u) << line;
        // The principle is optional: "Abalam" has no TAB and skips this, while for
        // "Abalpin\tamlodipino" the part after the TAB must be lower case and not blank.
        if (tab != std::string_view::npos) {
          EXPECT_FALSE(base::trim_white_space(line.substr(tab + 1)).empty()) << line;
          EXPECT_EQ(base::to_lower(line.substr(tab + 1)), line.substr(tab + 1)) << line;
        }
        break;
      case Format::kPair: {
        // Must stop the test on failure: without a TAB, tab is npos, tab + 1 wraps to 0, and both
        // names would be the whole line.
        ASSERT_EQ(tabs, 1u) << line;
        const std::string_view a = line.substr(0, tab);
        const std::string_view b = line.substr(tab + 1);
        EXPECT_FALSE(a.empty());
        EXPECT_FALSE(b.empty());
        // Compared in lower case, so a name paired with itself in other capitals fails.
        EXPECT_NE(base::to_lower(a), base::to_lower(b)) << line;
        break;
      }
      case Format::kWord:
        EXPECT_EQ(word_count(line), 1u) << line;
        EXPECT_EQ(tabs, 0u) << line;
        break;
    }
  }
  // A list of nothing but "#" lines would pass the loop without a single check.
  EXPECT_GT(entries, 0u);
  // Every entry the reader gives is a line checked above, and nothing else.
  EXPECT_EQ(list_lines(form.list.text).size(), entries);
}

// Searches what list_lines() returns, not the raw lines. The required rows hold no CR, so for CRLF
// lists this also shows that the reader removes it.
TEST_P(EmbeddedListTest, HoldsItsWellKnownRows) {
  const ListForm& form = GetParam();
  const auto lines = list_lines(form.list.text);
  for (const std::string& row : form.required_rows) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end()) << row;
  }
}

// Runs the five tests above for each of the 18 forms; a form added to list_forms() gets all of
// them.
INSTANTIATE_TEST_SUITE_P(AllLists, EmbeddedListTest, ::testing::ValuesIn(list_forms()), form_name);

TEST(DrugCodeList, IsTermListThirteenWithItsFixedHeader) {
  // Compares addresses, not contents: both accessors must give the same embedded text, not an
  // equal copy.
  EXPECT_EQ(drug_code_list().text.data(), term_lists()[12].text.data());
  const auto lines = raw_lines(drug_code_list().text);
  ASSERT_GE(lines.size(), 3u);
  // raw_lines() keeps the CR and this list has CRLF ends, hence the "\r" closing the expected
  // text.
  EXPECT_EQ(lines[0],
            "# Principios activos (nombres ATC) del Código Único de Medicamentos vigentes, "
            "INVIMA.\r");
  // Only two fragments of the second line are fixed; its other wording may change.
  EXPECT_NE(lines[1].find("i7cb-raxc"), std::string_view::npos);
  EXPECT_NE(lines[1].find("CC BY-SA 4.0"), std::string_view::npos);
  EXPECT_EQ(lines[2],
            "# Tildes restauradas por mayoría con las variantes acentuadas del mismo registro; "
            "ácidos con la palabra ácido delante, grafías inglesas en su forma DCI española, y "
            "cada principio de una combinación también en una línea propia (también los que "
            "solo nombra la columna principio_activo de una combinación que ATC titula por su "
            "clase), y el principio único que la columna principio_activo nombra con su nombre "
            "DCI de SISPRO; las sales que esa columna nombra con su anión, «de» y el metal o el "
            "principio (sulfato de zinc, bicarbonato de sodio) y las vitaminas por su letra y "
            "número (vitamina D3), en al menos dos registros; y las sales de un metal que la "
            "tabla DCI de SISPRO escribe con el metal delante (plata nitrato), con su anión, "
            "«de» y el metal (nitrato de plata).\r");
}

// The speller keeps the local names as written; only "vitamina D" keeps a capital.
TEST(LocalDrugNames, AreLowerCaseExceptVitaminaD) {
  for (const std::string_view name : list_lines(local_drug_names().text)) {
    // An exact match, so "Vitamina D" or "vitamina D3" would still have to pass the lower case
    // check, and fail.
    if (name == "vitamina D") continue;
    EXPECT_EQ(base::to_lower(name), name);
  }
}

// The speller adds every word as written; a word that the lists also spell with an
// accent would make its unaccented misspelling a known word.
TEST(ClinicalWords, HoldNoUnaccentedTwinOfAnotherWord) {
  std::set<std::string> keys;
  for (const std::string_view word : list_lines(clinical_words().text)) {
    // Two words that become equal without accents collide on insert: "síntoma" and "sintoma" both
    // give "sintoma". The message names the one that comes later in the list.
    EXPECT_TRUE(keys.insert(strip_accents(word)).second) << word;
  }
}

TEST(ClinicalWords, OpensWithItsFixedHeader) {
  const auto lines = raw_lines(clinical_words().text);
  ASSERT_GE(lines.size(), 2u);
  // No "\r" here, unlike the drug code header, because this list has LF ends.
  EXPECT_EQ(lines[0], "# Palabras de las listas clínicas que son ortografía válida (ADR 0012).");
  EXPECT_NE(lines[1].find("no se edita a mano"), std::string_view::npos);
}

}  // namespace
}  // namespace talmora::text
