/*
 * Pins down how convert_spoken_numbers turns Spanish number words and digit tokens into figures,
 * dates, clock times, blood pressures, money and units. Most checks go through convert, which
 * tokenizes a phrase, converts the tokens and flattens them with notation, so a case is just two
 * strings. The parameterized tables share one test body and differ only in their rows; the plain
 * tests after them build phrases from word lists to cover the vocabulary, and the last one feeds
 * in tokens built by hand. No state passes from one case to the next.
 */
#include "talmora/text/pipeline/spoken_numbers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "token_notation.hpp"

namespace talmora::text {
namespace {

// One table row. The expected string shows token boundaries as well as text: "1 | [kg]" is a word
// followed by a mark, while "36,8" has to come out as a single token.
struct NumberCase {
  std::string spoken;
  std::string tokens;  // notation of the expected output
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// NumberCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << c.spoken;
}

// Token kinds survive into the result, so a unit turned into a mark, [mg], and the same letters
// left as a word, mg, compare as different.
std::string convert(const std::string& spoken) {
  return notation(convert_spoken_numbers(tokenize(spoken)));
}

// The tables below all bind to this fixture by name; their prefixes (Decimals, Money and so on)
// keep the generated tests apart and so must differ from each other.
class SpokenNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(SpokenNumbers, Converts) {
  EXPECT_EQ(convert(GetParam().spoken), GetParam().tokens);
}

// Small lone numbers and articles stay in words unless something makes them a quantity.
INSTANTIATE_TEST_SUITE_P(
    SmallNumbersAndArticles, SpokenNumbers,
    testing::Values(
        NumberCase{"tiene dos hijos", "tiene | dos | hijos"},
        NumberCase{"diez pacientes", "diez | pacientes"},
        NumberCase{"cero pacientes", "cero | pacientes"},
        NumberCase{"once pacientes", "11 | pacientes"},
        NumberCase{"vino un paciente", "vino | un | paciente"},
        NumberCase{"una vez al día", "una | vez | al | día"},
        NumberCase{"uno de ellos", "uno | de | ellos"}, NumberCase{"un mes", "1 | mes"},
        NumberCase{"una semana", "1 | semana"}, NumberCase{"hace un año", "hace | 1 | año"},
        NumberCase{"un kilo", "1 | [kg]"}, NumberCase{"tipo uno", "tipo | 1"},
        NumberCase{"tipo un", "tipo | 1"}, NumberCase{"cama una", "cama | 1"},
        NumberCase{"tipo , dos", "tipo | [,] | 2"}, NumberCase{"articulo dos", "articulo | dos"},
        NumberCase{"artículo dos", "artículo | 2"}, NumberCase{"grado tres", "grado | 3"},
        NumberCase{"tres segundo", "tres | segundo"}, NumberCase{"tres segundos", "3 | segundos"}));

// Digits after the separator are kept as spoken: cero cinco gives 05 and cero gives 36,0. The
// articles un and una do not start a decimal by themselves, so una coma cinco stays in words until
// miligramos makes it 1,5. With con, uno con setenta metros becomes 1,70 because a unit follows,
// while dos con cinco stays. The whole part takes no grouping point (1000,5), and when no number
// follows coma the whole part stands alone.
INSTANTIATE_TEST_SUITE_P(
    Decimals, SpokenNumbers,
    testing::Values(NumberCase{"treinta y seis coma ocho", "36,8"},
                    NumberCase{"cero coma cero cinco", "0,05"}, NumberCase{"uno coma cinco", "1,5"},
                    NumberCase{"una coma cinco", "una | coma | cinco"},
                    NumberCase{"un punto cinco", "un | punto | cinco"},
                    NumberCase{"una coma cinco miligramos", "1,5 | [mg]"},
                    NumberCase{"dos con cinco", "dos | con | cinco"},
                    NumberCase{"uno con setenta metros", "1,70 | [m]"},
                    NumberCase{"uno punto cero cinco", "1,05"},
                    NumberCase{"mil coma cinco", "1000,5"},
                    NumberCase{"dos mil coma veinticinco", "2000,25"},
                    NumberCase{"treinta y seis coma cero grados", "36,0 | grados"},
                    NumberCase{"treinta coma hola", "30 | coma | hola"}));

// Four-digit results stay plain (1500) and longer ones are grouped (50.000). Multipliers stack:
// dos mil millones is 2 × 1000 × 1,000,000. The joining y is accepted after treinta or cuarenta
// but not after veinte or ciento; there the phrase ends and the rest is judged alone, which is why
// cinco stays a word in veinte y cinco. A bare mil is 1000, but millón needs a number in front of
// it.
INSTANTIATE_TEST_SUITE_P(
    LargeNumbers, SpokenNumbers,
    testing::Values(
        NumberCase{"mil quinientos", "1500"}, NumberCase{"dos mil veinticuatro", "2024"},
        NumberCase{"cincuenta mil", "50.000"}, NumberCase{"un millón doscientos mil", "1.200.000"},
        NumberCase{"dos millones trescientos", "2.000.300"},
        NumberCase{"novecientos noventa y nueve mil novecientos noventa y nueve", "999.999"},
        NumberCase{"mil millones", "1.000.000.000"},
        NumberCase{"dos mil millones", "2.000.000.000"},
        NumberCase{"millón de gracias", "millón | de | gracias"},
        NumberCase{"millon de gracias", "millon | de | gracias"},
        NumberCase{"millones de pesos", "millones | de | pesos"},
        NumberCase{"mil gracias", "1000 | gracias"}, NumberCase{"veinte y cinco", "20 | y | cinco"},
        NumberCase{"treinta y uno", "31"}, NumberCase{"cuarenta y un", "41"},
        NumberCase{"ciento un", "101"}, NumberCase{"ciento y uno", "100 | y | uno"},
        NumberCase{"veinte cinco", "20 | cinco"}, NumberCase{"ciento treinta y cinco", "135"},
        NumberCase{"Doscientas Quince", "215"}));

// The word pesos is consumed and comes back as a leading $, together with the de of dos millones
// de pesos. Money groups four-digit amounts too: mil pesos is $1.000 where mil gracias is 1000. A
// lone un is not taken as an amount, whether peso or pesos follows.
INSTANTIATE_TEST_SUITE_P(
    Money, SpokenNumbers,
    testing::Values(NumberCase{"cincuenta mil pesos", "$50.000"}, NumberCase{"mil pesos", "$1.000"},
                    NumberCase{"cinco pesos", "$5"},
                    NumberCase{"dos millones de pesos", "$2.000.000"},
                    NumberCase{"dos coma cinco pesos", "$2,5"}, NumberCase{"un peso", "un | peso"},
                    NumberCase{"un pesos", "un | pesos"}, NumberCase{"1.500 pesos", "$1.500"}));

// A month after de turns even the article un into a figure. El dos de stays in words, so de alone
// is not enough and the month itself has to be seen. The year is read like other large numbers, 2
// × 1000 + 25, and as a four-digit value gets no point.
INSTANTIATE_TEST_SUITE_P(Dates, SpokenNumbers,
                         testing::Values(NumberCase{"el uno de enero", "el | 1 | de | enero"},
                                         NumberCase{"un de mayo", "1 | de | mayo"},
                                         NumberCase{"el dos de", "el | dos | de"},
                                         NumberCase{"el dos de enero de dos mil veinticinco",
                                                    "el | 2 | de | enero | de | 2025"},
                                         NumberCase{"tres de setiembre", "3 | de | setiembre"}));

// A time needs a sign that it is one: la or las before the hour, or a part of the day after the
// minutes. Tres y veinte has neither, so each number is judged alone. Hour 12 joins but 13 does
// not, and minutes of 5 or 12 leave the phrase in words. In las doce y cincuenta y nueve the first
// y parts hour from minutes and the second belongs to 59.
INSTANTIATE_TEST_SUITE_P(
    ClockTimes, SpokenNumbers,
    testing::Values(NumberCase{"a las tres y cuarenta", "a | las | 3:40"},
                    NumberCase{"la una y veinte", "la | 1:20"},
                    NumberCase{"ocho y treinta de la mañana", "8:30 | de | la | mañana"},
                    NumberCase{"las tres y cinco", "las | tres | y | cinco"},
                    NumberCase{"las ocho y doce", "las | ocho | y | doce"},
                    NumberCase{"las tres y cuarto", "las | tres | y | cuarto"},
                    NumberCase{"las trece y veinte", "las | 13 | y | 20"},
                    NumberCase{"tres y veinte", "tres | y | 20"},
                    NumberCase{"las 8 y 30", "las | 8:30"},
                    NumberCase{"las doce y cincuenta y nueve", "las | 12:59"}));

// The slash needs no context, but mmHg is added only after a word such as arterial or pa. In la pa
// es de 120 the three tokens before the reading are pa, es and de, so pa just falls inside the
// window. The added mmHg is a plain word, not a mark, and a spoken milímetros de mercurio after
// the pair stays as words.
INSTANTIATE_TEST_SUITE_P(
    BloodPressure, SpokenNumbers,
    testing::Values(NumberCase{"tensión arterial ciento veinte sobre ochenta",
                               "tensión | arterial | 120/80 | mmHg"},
                    NumberCase{"la pa es de 120 sobre 80", "la | pa | es | de | 120/80 | mmHg"},
                    NumberCase{"ciento veinte sobre ochenta", "120/80"},
                    NumberCase{"ciento veinte sobre ochenta milímetros de mercurio",
                               "120/80 | milímetros | de | mercurio"},
                    NumberCase{"dos sobre tres", "2/3"},
                    // the context word must be among the three tokens before the reading
                    NumberCase{"pa de uno de ellos ciento veinte sobre ochenta",
                               "pa | de | uno | de | ellos | 120/80"}));

// The longest phrase has to win: stopping at miligramos por kilo would leave al día behind. After
// un metro con, the number is read as centimetres and padded to two digits, so cinco gives 1,05;
// cien does not fit and stays separate, as does the tail of tres metros con diez. Grados becomes
// °C with a temperature word before it or centígrados after it, while de fiebre behind it does not
// count.
INSTANTIATE_TEST_SUITE_P(
    Units, SpokenNumbers,
    testing::Values(NumberCase{"cinco miligramos", "5 | [mg]"},
                    NumberCase{"diez miligramos por kilo al día", "10 | [mg/kg/día]"},
                    NumberCase{"diez miligramos por kilo", "10 | [mg/kg]"},
                    NumberCase{"cinco por ciento", "5 | [%]"},
                    NumberCase{"tres metros cuadrados", "3 | [m²]"},
                    NumberCase{"dos microgramos", "2 | [µg]"},
                    NumberCase{"un metro con noventa y nueve", "1,99 | [m]"},
                    NumberCase{"un metro con setenta", "1,70 | [m]"},
                    NumberCase{"un metro con cinco", "1,05 | [m]"},
                    NumberCase{"un metro con cien", "1 | [m] | con | 100"},
                    NumberCase{"tres metros con diez", "3 | [m] | con | diez"},
                    NumberCase{"temperatura de treinta y ocho grados",
                               "temperatura | de | 38 | [°C]"},
                    NumberCase{"treinta y ocho grados", "38 | grados"},
                    NumberCase{"treinta y ocho grados centígrados", "38 | [°C]"},
                    NumberCase{"fiebre treinta y ocho grado", "fiebre | 38 | [°C]"},
                    NumberCase{"treinta y ocho grados de fiebre", "38 | grados | de | fiebre"},
                    NumberCase{"dos °C", "2 | °C"}));

// Four digit words in a row are joined, three are not. The result is text rather than a value:
// 0300 keeps its leading zero and the ten-digit string gets no points. A digit that begins a
// larger number is left out of the run, so cinco goes with mil and 1234 ends before it. The
// article un is no digit here and splits dos dos dos un dos into runs too short to join.
INSTANTIATE_TEST_SUITE_P(
    DigitStrings, SpokenNumbers,
    testing::Values(NumberCase{"uno dos tres", "uno | dos | tres"},
                    NumberCase{"uno dos tres cuatro cinco mil", "1234 | 5000"},
                    NumberCase{"dos dos dos un dos", "dos | dos | dos | un | dos"},
                    NumberCase{"tres cero cero uno dos tres cuatro cinco seis siete", "3001234567"},
                    NumberCase{"cero tres cero cero", "0300"}));

// Digit tokens: a point must separate thousands (three digits after it); anything else
// with a point is a decimal written by the recogniser and must reach the text unchanged,
// never as a value ten or a hundred times larger.
INSTANTIATE_TEST_SUITE_P(
    DigitTokens, SpokenNumbers,
    testing::Values(
        NumberCase{"1.500 pacientes", "1500 | pacientes"}, NumberCase{"15.000", "15.000"},
        NumberCase{"1.000.000", "1.000.000"}, NumberCase{"3 de enero", "3 | de | enero"},
        NumberCase{"2 mg", "2 | mg"}, NumberCase{"1.5 mg", "1.5 | mg"}, NumberCase{"0.5", "0.5"},
        NumberCase{"0.25 miligramos", "0.25 | miligramos"}, NumberCase{"3.14", "3.14"},
        NumberCase{"1.5000", "1.5000"}, NumberCase{"1.500.5", "1.500.5"},
        NumberCase{"tipo 1.5", "tipo | 1.5"}, NumberCase{"1.5 pesos", "1.5 | pesos"},
        NumberCase{"1.5 sobre 2", "1.5 | sobre | 2"},
        // a thousands group before the first point has one to three digits
        // and no leading zero: these are decimals, not 500 or 1.500.000
        NumberCase{"0.500 mg", "0.500 | mg"}, NumberCase{"0.250 miligramos", "0.250 | miligramos"},
        NumberCase{"1500.000", "1500.000"}, NumberCase{"01.500", "01.500"},
        NumberCase{"999.000 pesos", "$999.000"},
        // too large for 64 bits: no number
        NumberCase{"99999999999999999999 pacientes", "99999999999999999999 | pacientes"},
        NumberCase{"18446744073709551615", "18.446.744.073.709.551.615"}));

TEST(SpokenNumbers, EveryValueWordReadsItsValue) {
  struct Word {
    const char* word;
    std::uint64_t value;
  };
  // The written forms as the recogniser may deliver them, each with its value.
  const std::vector<Word> words = {
      {"cero", 0},
      {"un", 1},
      {"uno", 1},
      {"una", 1},
      {"dos", 2},
      {"tres", 3},
      {"cuatro", 4},
      {"cinco", 5},
      {"seis", 6},
      {"siete", 7},
      {"ocho", 8},
      {"nueve", 9},
      {"diez", 10},
      {"once", 11},
      {"doce", 12},
      {"trece", 13},
      {"catorce", 14},
      {"quince", 15},
      {"dieciseis", 16},
      {"dieciséis", 16},
      {"diecisiete", 17},
      {"dieciocho", 18},
      {"diecinueve", 19},
      {"veinte", 20},
      {"veintiun", 21},
      {"veintiún", 21},
      {"veintiuno", 21},
      {"veintiuna", 21},
      {"veintidos", 22},
      {"veintidós", 22},
      {"veintitres", 23},
      {"veintitrés", 23},
      {"veinticuatro", 24},
      {"veinticinco", 25},
      {"veintiseis", 26},
      {"veintiséis", 26},
      {"veintisiete", 27},
      {"veintiocho", 28},
      {"veintinueve", 29},
      {"treinta", 30},
      {"cuarenta", 40},
      {"cincuenta", 50},
      {"sesenta", 60},
      {"setenta", 70},
      {"ochenta", 80},
      {"noventa", 90},
      {"cien", 100},
      {"ciento", 100},
      {"doscientos", 200},
      {"doscientas", 200},
      {"trescientos", 300},
      {"trescientas", 300},
      {"cuatrocientos", 400},
      {"cuatrocientas", 400},
      {"quinientos", 500},
      {"quinientas", 500},
      {"seiscientos", 600},
      {"seiscientas", 600},
      {"setecientos", 700},
      {"setecientas", 700},
      {"ochocientos", 800},
      {"ochocientas", 800},
      {"novecientos", 900},
      {"novecientas", 900},
  };
  // Guards the table itself: the loop checks only the rows it finds, so a row lost in an edit
  // would otherwise go unnoticed.
  ASSERT_EQ(words.size(), 64u);
  for (const auto& w : words) {
    EXPECT_TRUE(is_number_word(w.word)) << w.word;
    // a unit phrase makes every value a quantity, the lone articles included
    EXPECT_EQ(convert(std::string(w.word) + " gramos"), std::to_string(w.value) + " | [g]")
        << w.word;
  }
  // Only recognition is checked for these. Millón and millones yield no figure without a number in
  // front, so they cannot go through the gramos phrase above.
  for (const char* multiplier : {"mil", "millon", "millón", "millones"}) {
    EXPECT_TRUE(is_number_word(multiplier)) << multiplier;
  }
  // The lookup expects lower case: Dos is refused here although convert reads Doscientas Quince as
  // 215, so raw text has to be folded before asking. Stems, the joiners y and coma, digits and the
  // empty string are no number words either.
  for (const char* other : {"veinti", "cientos", "Dos", "y", "coma", "1", ""}) {
    EXPECT_FALSE(is_number_word(other)) << other;
  }
}

TEST(SpokenNumbers, EveryUnitPhraseWritesItsSymbol) {
  struct Unit {
    const char* spoken;
    const char* symbol;
  };
  // The microgram symbol has to be the micro sign U+00B5. The Greek letter mu, U+03BC, looks the
  // same but would compare unequal.
  const std::vector<Unit> units = {
      {"milímetros de mercurio", "mmHg"},
      {"miligramos por decilitro", "mg/dL"},
      {"gramos por decilitro", "g/dL"},
      {"miligramos por kilo al día", "mg/kg/día"},
      {"miligramos por kilo por día", "mg/kg/día"},
      {"miligramos por kilogramo al día", "mg/kg/día"},
      {"miligramos por kilogramo por día", "mg/kg/día"},
      {"miligramos por kilo", "mg/kg"},
      {"miligramos por kilogramo", "mg/kg"},
      {"mililitros por hora", "mL/h"},
      {"miligramos por hora", "mg/h"},
      {"litros por minuto", "L/min"},
      {"litro por minuto", "L/min"},
      {"kilómetros por hora", "km/h"},
      {"metros cuadrados", "m²"},
      {"unidades internacionales", "UI"},
      {"por ciento", "%"},
      {"miligramos", "mg"},
      {"miligramo", "mg"},
      {"microgramos", "\u00B5g"},
      {"gramos", "g"},
      {"gramo", "g"},
      {"kilogramos", "kg"},
      {"kilos", "kg"},
      {"kilo", "kg"},
      {"mililitros", "mL"},
      {"mililitro", "mL"},
      {"centímetros", "cm"},
      {"centímetro", "cm"},
      {"milímetros", "mm"},
      {"metros", "m"},
      {"metro", "m"},
  };
  ASSERT_EQ(units.size(), 32u);
  for (const auto& u : units) {
    // The trailing hoy shows that a phrase takes exactly its own words: the five of miligramos por
    // kilo al día shrink to one mark, and hoy remains. A shorter match would leave por or al in
    // the output.
    EXPECT_EQ(convert(std::string("doce ") + u.spoken + " hoy"),
              std::string("12 | [") + u.symbol + "] | hoy")
        << u.spoken;
  }
}

// Cinco stays a word when nothing marks it as a quantity, so a 5 in the result proves that the
// neighbouring word did it.
TEST(SpokenNumbers, EveryUnitAndContextWordMakesASmallNumberAQuantity) {
  // These follow the number and pass through unchanged as words, abbreviations such as mg
  // included. ML shows that case is ignored in the match but kept in the output.
  for (const char* unit :
       {"mes",  "meses", "año",    "años",    "día",      "días",    "semana", "semanas",
        "hora", "horas", "minuto", "minutos", "segundos", "latidos", "puntos", "g",
        "m",    "%",     "cm",     "mg",      "kg",       "ml",      "°C",     "ML"}) {
    EXPECT_EQ(convert(std::string("cinco ") + unit), std::string("5 | ") + unit) << unit;
  }
  // These work from in front of the number. Ley checks the case folding; accents do count, as
  // articulo dos stays in words in the first table.
  for (const char* context :
       {"tipo",      "inciso",   "ley",       "piso",    "cama",    "folio",   "folios",
        "percentil", "artículo", "artículos", "numeral", "literal", "decreto", "habitación",
        "cuaderno",  "estadio",  "nivel",     "glasgow", "fase",    "grado",   "Ley"}) {
    EXPECT_EQ(convert(std::string(context) + " cinco"), std::string(context) + " | 5") << context;
  }
  for (const char* month :
       {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre",
        "setiembre", "octubre", "noviembre", "diciembre"}) {
    EXPECT_EQ(convert(std::string("cinco de ") + month), std::string("5 | de | ") + month);
  }
  // No la or las precedes cinco here, so the part of the day alone has to make it a time.
  for (const char* part : {"tarde", "noche", "mañana", "madrugada"}) {
    EXPECT_EQ(convert(std::string("cinco y cuarenta de la ") + part),
              std::string("5:40 | de | la | ") + part);
  }
  // Without one of these words grados would stay a word, as treinta y ocho grados does in the
  // Units table.
  for (const char* word : {"temperatura", "fiebre", "febril", "t°"}) {
    EXPECT_EQ(convert(std::string(word) + " treinta y nueve grados"),
              std::string(word) + " | 39 | [°C]");
  }
  for (const char* word : {"arterial", "ta", "pa"}) {
    EXPECT_EQ(convert(std::string(word) + " cien sobre sesenta"),
              std::string(word) + " | 100/60 | mmHg");
  }
}

TEST(SpokenNumbers, OtherTokensEndPhrasesAndPassUnchanged) {
  // The paragraph keeps veinte and cinco apart, and the line break and the period keep pesos from
  // turning mil into $1.000. The literal mil must not be read as a number, while the word mil
  // right after it is.
  Tokens in = {Token::word("veinte"), Token::paragraph(),  Token::word("cinco"),
               Token::literal("mil"), Token::word("mil"),  Token::line_break(),
               Token::punct("."),     Token::word("pesos")};
  EXPECT_EQ(notation(convert_spoken_numbers(in)),
            "20 | ¶ | cinco | {mil} | 1000 | ↵ | [.] | pesos");
  // An empty list is valid input and has to give an empty list.
  EXPECT_TRUE(convert_spoken_numbers({}).empty());
}

}  // namespace
}  // namespace talmora::text
