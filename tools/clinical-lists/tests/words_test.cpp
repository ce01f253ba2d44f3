#include "words.hpp"

#include <gtest/gtest.h>

#include <string>

namespace clinical_lists {
namespace {

struct PluralCase {
  const char* singular;
  const char* plural;
};

class PluralTest : public ::testing::TestWithParam<PluralCase> {};

// The anatomy list pairs each structure with its plural; a wrong rule puts a misspelled
// word into the embedded lists and the speller.
TEST_P(PluralTest, FollowsSpanishSpelling) {
  EXPECT_EQ(plural_phrase(GetParam().singular), GetParam().plural);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PluralTest,
    ::testing::Values(
        PluralCase{"hígado", "hígados"}, PluralCase{"arteria hepática", "arterias hepáticas"},
        PluralCase{"tendón", "tendones"}, PluralCase{"riñón izquierdo", "riñones izquierdos"},
        PluralCase{"tórax", "tórax"}, PluralCase{"pelvis", "pelvis"},
        PluralCase{"nariz", "narices"}, PluralCase{"abdomen", "abdómenes"},
        PluralCase{"esfínter anal", "esfínteres anales"},
        PluralCase{"músculo intercostal externo", "músculos intercostales externos"},
        PluralCase{"hueso del carpo", "huesos del carpo"},
        PluralCase{"abductor corto del pulgar", "abductores cortos del pulgar"},
        PluralCase{"lóbulo superior del pulmón derecho", "lóbulos superiores del pulmón derecho"},
        PluralCase{"peroné", "peronés"}, PluralCase{"bíceps", "bíceps"},
        PluralCase{"compás", "compases"}));

struct KeyCase {
  const char* word;
  const char* key;
};

class PlainKeyTest : public ::testing::TestWithParam<KeyCase> {};

// The tables write MUÑECA as MUNECA: the key must match the two, and fold case and
// accents the same way with or without the fast path.
TEST_P(PlainKeyTest, FoldsCaseAccentsAndEnye) {
  EXPECT_EQ(plain_key(GetParam().word), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainKeyTest,
                         ::testing::Values(KeyCase{"MUÑECA", "muneca"}, KeyCase{"muneca", "muneca"},
                                           KeyCase{"Hepática", "hepatica"},
                                           KeyCase{"PINGÜINO", "pinguino"},
                                           KeyCase{"ÁCIDO ÚRICO", "acido urico"},
                                           // Outside the Spanish letters ICU decides.
                                           KeyCase{"Ǆemal", "ǆemal"}, KeyCase{"", ""}));

TEST(Lower, KeepsSpanishLettersAndMapsOthersFully) {
  EXPECT_EQ(lower("CORAZÓN"), "corazón");
  EXPECT_EQ(lower("Ñandú"), "ñandú");
  EXPECT_EQ(lower("ΣΟΦΙΑ"), "σοφια");
}

TEST(CapitalizeWords, UpperFirstLetterOfEachWord) {
  EXPECT_EQ(capitalize_words("DOLEX ACTIVGEL"), "Dolex Activgel");
  EXPECT_EQ(capitalize_words("ÉTER ñandú"), "Éter Ñandú");
}

}  // namespace
}  // namespace clinical_lists
