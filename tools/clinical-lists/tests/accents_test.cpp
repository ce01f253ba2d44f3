// Accent restoration on the real es_CO dictionary (needs ../shared/data and unmunch).
#include "accents.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "data_folder.hpp"

namespace clinical_lists {
namespace {

class AccentsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    auto loaded =
        Dictionary::load(find_shared_data(CLINICAL_LISTS_REPOSITORY) / "hunspell-es-co", error);
    ASSERT_TRUE(loaded.has_value()) << error;
    dictionary_ = std::make_unique<Dictionary>(std::move(*loaded));
  }
  static void TearDownTestSuite() { dictionary_.reset(); }
  static std::unique_ptr<Dictionary> dictionary_;
};

std::unique_ptr<Dictionary> AccentsTest::dictionary_;

struct AccentCase {
  const char* table_word;
  const char* spelled;
};

TEST_F(AccentsTest, RestoresTheClinicalSpelling) {
  const AccentRestorer accents(*dictionary_, {{"colon", "colon"}});
  const AccentCase cases[] = {
      {"medico", "médico"},              // noun over the verb forms medico, medicó
      {"hepatica", "hepática"},          // one form only
      {"muneca", "muñeca"},              // the tables drop the ñ
      {"complicacion", "complicación"},  // not expanded by unmunch, accepted by libhunspell
      {"espontaneo", "espontáneo"},
      {"continua", "continua"},      // the adjective, not the verb continúa
      {"secundaria", "secundaria"},  // not the conditional secundaría
      {"fines", "fines"},            // not finés
      {"el", "el"},                  // not él
      {"mentales", "mentales"},      // not the verb with a pronoun méntales
      {"colon", "colon"},            // hand-checked over colón
      {"atrofica", "atrófica"},      // unknown word: the -ica rule
      {"retrofaringeo", "retrofaríngeo"},
      {"retroperitoneo", "retroperitoneo"},  // -eo without the accent
      {"tiroideo", "tiroideo"},
      {"proteico", "proteico"},
      {"epidermolisis", "epidermólisis"},
      {"miocardiopatia", "miocardiopatía"},
      {"diplopia", "diplopía"},
      {"colonoscopia", "colonoscopia"},  // -scopia keeps no accent
      {"esteatorrea", "esteatorrea"},
      {"xyzw", "xyzw"},      // nothing to go by: unchanged
      {"cáncer", "cáncer"},  // already written with its accent
  };
  for (const AccentCase& c : cases) {
    EXPECT_EQ(accents.word(c.table_word, nullptr), c.spelled) << c.table_word;
  }
}

TEST_F(AccentsTest, TableMajorityDecidesOnlyWordsWrongWithoutAccent) {
  const AccentRestorer accents(*dictionary_, {});
  SpellingVotes votes(false);
  votes.add_text("IRINOTECÁN; VALSARTÁN Y AMLODIPINO; VALSARTAN; UÑA ENCARNADA; UÑA");
  EXPECT_EQ(accents.word("valsartan", &votes), "valsartán");
  EXPECT_EQ(accents.word("irinotecan", &votes), "irinotecán");
  // "una" is a valid word: the table's "uña" must not replace it.
  EXPECT_EQ(accents.word("una", &votes), "una");
  EXPECT_EQ(accents.text("tumor maligno del estomago, valsartan", &votes),
            "tumor maligno del estómago, valsartán");
}

}  // namespace
}  // namespace clinical_lists
