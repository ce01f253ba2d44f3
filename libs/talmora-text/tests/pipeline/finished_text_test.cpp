// Finished text as the physician or lawyer who dictated it would sign it: names made of
// a letter and a number, dotted numbering, rulings, hours "en punto", abbreviation
// points, "años" without its ñ, eponyms, laboratory and legal abbreviations, quotes,
// identifiers and numbered points, through both pipelines.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "talmora/text/pipeline/abbreviations.hpp"
#include "talmora/text/pipeline/eponyms.hpp"
#include "talmora/text/pipeline/processor.hpp"
#include "talmora/text/pipeline/routes.hpp"
#include "talmora/text/pipeline/scales.hpp"
#include "talmora/text/terms/term_lists.hpp"

namespace talmora::text {
namespace {

// One input with the result expected from each pipeline. The two results differ only where the
// text speaks a punctuation mark, a line break or a command such as "borra eso": dictation carries
// it out, while the transcript keeps the words. A "punto" inside a number or an e-mail address is
// read by both.
struct Case {
  std::string text;
  std::string dictation;   // process_dictation
  std::string transcript;  // process_text
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show a failing
// parameter by its input text instead of as a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << testing::PrintToString(c.text);
}

// Runs the same processor through both pipelines. The checks are EXPECT and not ASSERT, so the
// transcript is still compared after a dictation mismatch, and the label tells which of the two
// failed.
void expect_both(const Processor& processor, const Case& c) {
  EXPECT_EQ(process_dictation(processor, c.text), c.dictation) << "dictation";
  EXPECT_EQ(process_text(processor, c.text), c.transcript) << "transcript";
}

// Fixture for the suites that run with the law flag off. The field can change a result: "artículo
// dos punto dos" is the decimal 2,2 here and the numbering 2.2 under Law, so a rule that depends
// on the field needs cases under both fixtures.
class Medicine : public testing::TestWithParam<Case> {};
TEST_P(Medicine, BothPipelines) {
  // A new processor is built for each case, so no case can depend on what another one left behind.
  expect_both(build_processor({}, {}, false, nullptr), GetParam());
}

// Counterpart of Medicine with the law flag on. Suites may share a name across the two fixtures,
// because GoogleTest puts the suite prefix and the fixture name together in the full test name.
class Law : public testing::TestWithParam<Case> {};
TEST_P(Law, BothPipelines) {
  expect_both(build_processor({}, {}, true, nullptr), GetParam());
}

// "vitamina b doce mil microgramos" could also be twelve thousand micrograms. The name takes
// "doce" and leaves "mil" as the dose, hence "B12 1000 µg"; "d tres mil" splits the same way into
// D3 and 1000. A digit already written, as in "B 12", joins too. In "tipo b doce" the letter still
// gets its capital, but the number stays apart.
INSTANTIATE_TEST_SUITE_P(
    Vitamins, Medicine,
    testing::Values(
        // the number names the vitamin and never joins the dose after it
        Case{"vitamina b doce mil microgramos cada mes", "Vitamina B12 1000 µg cada mes",
             "Vitamina B12 1000 µg cada mes"},
        Case{"complejo b uno y vitamina b seis", "Complejo B1 y vitamina B6",
             "Complejo B1 y vitamina B6"},
        Case{"vitamina d tres mil unidades internacionales", "Vitamina D3 1000 UI",
             "Vitamina D3 1000 UI"},
        Case{"vitamina B 12 al día", "Vitamina B12 al día", "Vitamina B12 al día"},
        // a count after the number makes it a quantity
        Case{"vitamina b dos veces al día", "Vitamina B dos veces al día",
             "Vitamina B dos veces al día"},
        // no such vitamin, no vitamin word, or a letter without numbered forms
        Case{"vitamina b cuatro", "Vitamina B cuatro", "Vitamina B cuatro"},
        Case{"complejo d tres", "Complejo D tres", "Complejo D tres"},
        Case{"tipo b doce", "Tipo B 12", "Tipo B 12"},
        Case{"vitamina c quinientos miligramos", "Vitamina C 500 mg", "Vitamina C 500 mg"}));

// Two numbers around "punto" are ambiguous. After "artículo", "numeral" or "literal" they are
// numbering and keep the point, 2.2; after other words they are a decimal and get the comma, 2,5.
// In "numeral tres punto uno punto" the last "punto" has no number after it, so dictation makes it
// the full stop of "3.1." and the transcript keeps it as a word.
INSTANTIATE_TEST_SUITE_P(
    DottedNumbers, Law,
    testing::Values(
        Case{"decreto mil setenta y dos de dos mil quince artículo dos punto dos punto cuatro "
             "punto seis",
             "Decreto 1072 de 2015 artículo 2.2.4.6", "Decreto 1072 de 2015 artículo 2.2.4.6"},
        Case{"artículo dos punto dos", "Artículo 2.2", "Artículo 2.2"},
        Case{"según el numeral tres punto uno punto", "Según el numeral 3.1.",
             "Según el numeral 3.1 punto"},
        Case{"literal 4 punto 2", "Literal 4.2", "Literal 4.2"},
        // a decimal with "coma", or two numbers after any other word, stays a decimal
        Case{"artículo dos coma cinco", "Artículo 2,5", "Artículo 2,5"},
        Case{"la cuota es de dos punto cinco", "La cuota es de 2,5", "La cuota es de 2,5"}));

// Three numbers joined by "punto" cannot be one decimal, so 1.2.3 needs no legal text. In "treinta
// y seis punto ocho punto y aparte" the first "punto" is the decimal mark of 36,8, and the second
// belongs to "punto y aparte", which dictation turns into a full stop and a blank line that stays
// at the end of the text.
INSTANTIATE_TEST_SUITE_P(
    DottedNumbers, Medicine,
    testing::Values(Case{"versión uno punto dos punto tres", "Versión 1.2.3", "Versión 1.2.3"},
                    // article numbering of two numbers is read so in legal text only
                    Case{"artículo dos punto dos", "Artículo 2,2", "Artículo 2,2"},
                    Case{"dos punto cinco miligramos", "2,5 mg", "2,5 mg"},
                    Case{"treinta y seis punto ocho punto y aparte", "36,8.\n\n",
                         "36,8 punto y aparte"}));

// The letter, or the pair "su", is capitalised and tied to the number by a hyphen. The number ends
// at "de", so "cuatrocientos seis de mil novecientos noventa y dos" gives 406 and the year 1992
// and not one longer number. The last case guards the written form: T-760 must pass through
// without a second hyphen or any other change.
INSTANTIATE_TEST_SUITE_P(
    CourtRulings, Law,
    testing::Values(
        Case{"sentencia t cuatrocientos seis de mil novecientos noventa y dos",
             "Sentencia T-406 de 1992", "Sentencia T-406 de 1992"},
        // "sentencia" takes a capital only where a sentence starts
        Case{"según la sentencia c doscientos treinta y nueve de mil novecientos noventa y siete",
             "Según la sentencia C-239 de 1997", "Según la sentencia C-239 de 1997"},
        Case{"la sentencia su cuarenta y siete", "La sentencia SU-47", "La sentencia SU-47"},
        Case{"la sentencia c trescientos cincuenta y cinco de dos mil seis",
             "La sentencia C-355 de 2006", "La sentencia C-355 de 2006"},
        Case{"la Sentencia T 406", "La sentencia T-406", "La sentencia T-406"},
        // no number after the letter, no ruling word, or a ruling already written
        Case{"la sentencia t", "La sentencia t", "La sentencia t"},
        Case{"la tabla c cuatrocientos", "La tabla c 400", "La tabla c 400"},
        Case{"la sentencia T-760 de 2008", "La sentencia T-760 de 2008",
             "La sentencia T-760 de 2008"}));

// "punto" may close "en punto" or be the full stop. In "a las once en punto punto" the first
// completes the hour and the second ends the sentence, giving "A las 11 en punto.". Thirteen does
// not count as an hour for this phrase, so its "punto" is taken as the stop. The hour keeps the
// usual number style: "diez" stays a word, "once" becomes 11.
INSTANTIATE_TEST_SUITE_P(
    OnTheHour, Medicine,
    testing::Values(
        Case{"control a las diez en punto de la mañana", "Control a las diez en punto de la mañana",
             "Control a las diez en punto de la mañana"},
        Case{"a las once en punto punto", "A las 11 en punto.", "A las 11 en punto punto"},
        Case{"a la 1 en punto", "A la 1 en punto", "A la 1 en punto"},
        // without an hour, "punto" is the full stop as before
        Case{"la hora en punto", "La hora en.", "La hora en punto"},
        Case{"a las trece en punto", "A las 13 en.", "A las 13 en punto"},
        Case{"hola punto y aparte adiós", "Hola.\n\nAdiós", "Hola punto y aparte adiós"}));

// Only dictation reads spoken points, so "a punto m punto" becomes "a. m." there and stays as
// words in the transcript, while written forms such as "P. M." and "E. Coli" are put right in
// both. The point of an abbreviation also serves as the full stop: "p punto m punto punto el
// control" gives one point after "m", and the extra "punto" shows only in the capital of "El".
INSTANTIATE_TEST_SUITE_P(
    Abbreviations, Medicine,
    testing::Values(
        Case{"se aplica a las ocho a punto m punto", "Se aplica a las ocho a. m.",
             "Se aplica a las ocho a punto m punto"},
        Case{"a las 8 a. m. y a las 8 P. M. tomar", "A las 8 a. m. y a las 8 p. m. tomar",
             "A las 8 a. m. y a las 8 p. m. tomar"},
        Case{"cultivo positivo para e punto coli", "Cultivo positivo para E. coli",
             "Cultivo positivo para e punto coli"},
        Case{"cultivo para E. Coli y s. aureus", "Cultivo para E. coli y S. aureus",
             "Cultivo para E. coli y S. aureus"},
        Case{"la dra. gómez", "La Dra. gómez", "La Dra. gómez"},
        // a further point ends the sentence, and a paragraph needs no second point
        Case{"a las ocho p punto m punto punto el control", "A las ocho p. m. El control",
             "A las ocho p punto m punto punto el control"},
        Case{"a las ocho p punto m punto nuevo párrafo control", "A las ocho p. m.\n\nControl",
             "A las ocho p punto m punto nuevo párrafo control"},
        // "No." needs a number after it; "no." at the end of a sentence is no abbreviation
        Case{"la factura No. 25", "La factura No. 25", "La factura No. 25"},
        Case{"dijo que no. luego", "Dijo que no. Luego", "Dijo que no. Luego"}));

// The ñ is restored in the plural after a number, and the case of the source is kept, so "ANOS"
// becomes "AÑOS". Once the word is a unit of time, its number is written in digits as well: "dos
// anos y un mes" gives "2 años y 1 mes". The singular stays as it is, with or without "un" before
// it.
INSTANTIATE_TEST_SUITE_P(
    YearsWithoutEnye, Medicine,
    testing::Values(Case{"paciente de cuarenta anos con dolor", "Paciente de 40 años con dolor",
                         "Paciente de 40 años con dolor"},
                    Case{"hace dos anos y un mes", "Hace 2 años y 1 mes", "Hace 2 años y 1 mes"},
                    Case{"de 3 ANOS", "De 3 AÑOS", "De 3 AÑOS"},
                    Case{"un ano", "Un ano",
                         "Un ano"},  // "un" may be the article of the anatomy word
                    Case{"dolor en el ano", "Dolor en el ano", "Dolor en el ano"},
                    Case{"fisura de ano", "Fisura de ano", "Fisura de ano"}));

// The list supplies the spelling as well as the capital: the two words "guillain barre" become
// "Guillain-Barré", "Meniere" gains its accents and "DOPPLER" loses its extra capitals. The case
// with "graves" twice shows that each occurrence is judged by the words before it: it is a name
// after "enfermedad de" and an adjective after "lesiones".
INSTANTIATE_TEST_SUITE_P(
    Eponyms, Medicine,
    testing::Values(
        Case{"lactato de ringer y signo de murphy positivo, escala de glasgow de quince",
             "Lactato de Ringer y signo de Murphy positivo, escala de Glasgow de 15",
             "Lactato de Ringer y signo de Murphy positivo, escala de Glasgow de 15"},
        Case{"holter de veinticuatro horas y ecografía DOPPLER",
             "Holter de 24 horas y ecografía Doppler", "Holter de 24 horas y ecografía Doppler"},
        Case{"síndrome de guillain barre y enfermedad de Meniere",
             "Síndrome de Guillain-Barré y enfermedad de Ménière",
             "Síndrome de Guillain-Barré y enfermedad de Ménière"},
        // a name that is also a common word changes only after a sign, scale or disease
        Case{"síndrome de down y escala boston", "Síndrome de Down y escala Boston",
             "Síndrome de Down y escala Boston"},
        Case{"enfermedad de graves con lesiones graves", "Enfermedad de Graves con lesiones graves",
             "Enfermedad de Graves con lesiones graves"},
        Case{"bajó down a boston", "Bajó down a boston", "Bajó down a boston"},
        Case{"el moro de la tienda", "El moro de la tienda", "El moro de la tienda"}));

// Some of these short forms can mean something else, such as the Roman numeral in "estadio iv", so
// the words before them decide. "treinta miligramos iv" is a dose and gives "30 mg IV". "cada ocho
// horas iv" also has a number and a unit before it, but hours are an interval and no dose, so "iv"
// is left alone.
INSTANTIATE_TEST_SUITE_P(
    Routes, Medicine,
    testing::Values(Case{"ketorolaco im cada ocho horas", "Ketorolaco IM cada 8 horas",
                         "Ketorolaco IM cada 8 horas"},
                    Case{"insulina nph en la noche", "Insulina NPH en la noche",
                         "Insulina NPH en la noche"},
                    // after a dose: a number, with or without its unit
                    Case{"treinta miligramos iv y dos tabletas vo", "30 mg IV y dos tabletas VO",
                         "30 mg IV y dos tabletas VO"},
                    Case{"una ampolla sc", "Una ampolla SC", "Una ampolla SC"},
                    // neither after a medicine nor after a dose, or not said in lower case
                    Case{"estadio iv", "Estadio iv", "Estadio iv"},
                    Case{"cada ocho horas iv", "Cada 8 horas iv", "Cada 8 horas iv"},
                    Case{"ketorolaco It", "Ketorolaco It", "Ketorolaco It"}));

// "pos" is also a prefix and part of the phrase "en pos de". After "del", "plan" or "no" it is
// written in capitals; before "operatorio", or after "en", it must stay in lower case. "del POS"
// checks that the finished form is left as it is.
INSTANTIATE_TEST_SUITE_P(
    HealthPlan, Medicine,
    testing::Values(
        // the plan only as a noun; without a speller no prefix is joined
        Case{"servicios del pos y plan pos", "Servicios del POS y plan POS",
             "Servicios del POS y plan POS"},
        Case{"medicamento no pos", "Medicamento no POS", "Medicamento no POS"},
        Case{"dolor pos operatorio", "Dolor pos operatorio", "Dolor pos operatorio"},
        Case{"en pos de la verdad", "En pos de la verdad", "En pos de la verdad"},
        Case{"del POS", "Del POS", "Del POS"}));

// "broca" is also the Spanish word for a drill bit, so a listed name alone is not enough to give
// it a capital. "afasia de" and "área de" make it the name, while "la broca del taladro" must stay
// a plain noun in both pipelines.
INSTANTIATE_TEST_SUITE_P(
    EponymsThatAreWords, Medicine,
    testing::Values(Case{"se cambia la broca del taladro", "Se cambia la broca del taladro",
                         "Se cambia la broca del taladro"},
                    Case{"afasia de broca y área de broca", "Afasia de Broca y área de Broca",
                         "Afasia de Broca y área de Broca"},
                    Case{"enfermedad de alzheimer y síndrome de asperger",
                         "Enfermedad de Alzheimer y síndrome de Asperger",
                         "Enfermedad de Alzheimer y síndrome de Asperger"}));

// In dictation "punto de" may open a named point of the body or be a full stop followed by "de".
// The name after it decides: with "mcburney" or "Murphy" the words stay together, and with "nuevo"
// a stop is set and "De" opens the next sentence. In "signo de murphy punto" the "punto" comes
// after the name and is an ordinary full stop.
INSTANTIATE_TEST_SUITE_P(
    NamedPoints, Medicine,
    testing::Values(Case{"signo de murphy positivo y punto de mcburney doloroso",
                         "Signo de Murphy positivo y punto de McBurney doloroso",
                         "Signo de Murphy positivo y punto de McBurney doloroso"},
                    Case{"punto de Murphy", "Punto de Murphy", "Punto de Murphy"},
                    // any other word after "punto de" leaves the full stop
                    Case{"dolor punto de nuevo", "Dolor. De nuevo", "Dolor punto de nuevo"},
                    Case{"signo de murphy punto", "Signo de Murphy.", "Signo de Murphy punto"}));

// Names with mixed case need their exact written form, and a spoken number can be part of the
// name: "pco dos de cincuenta y ocho" is pCO2 with the value 58, and the four words "hb a uno c"
// make HbA1c. After "bogotá", "de ce" becomes "D. C.", while the "a" that follows remains the
// preposition before the date. A lone "t" without a number is left alone.
INSTANTIATE_TEST_SUITE_P(
    LaboratoryAndLegalAbbreviations, Medicine,
    testing::Values(
        Case{"ph siete coma treinta y dos, pco dos de cincuenta y ocho, tsh normal, t cuatro libre",
             "pH 7,32, pCO2 de 58, TSH normal, T4 libre",
             "pH 7,32, pCO2 de 58, TSH normal, T4 libre"},
        Case{"po dos, hco tres, hb a uno c, pcr, vsg, inr y tfg",
             "pO2, HCO3, HbA1c, PCR, VSG, INR y TFG", "pO2, HCO3, HbA1c, PCR, VSG, INR y TFG"},
        Case{"ekg y ecg de la eps, ips y soat del pos", "EKG y ECG de la EPS, IPS y SOAT del POS",
             "EKG y ECG de la EPS, IPS y SOAT del POS"},
        Case{"en pos de la verdad", "En pos de la verdad", "En pos de la verdad"},
        Case{"en bogotá de ce a dieciocho de marzo", "En Bogotá D. C. a 18 de marzo",
             "En Bogotá D. C. a 18 de marzo"},
        Case{"nit 900123456", "NIT 900123456", "NIT 900123456"},
        Case{"la t de la camiseta", "La t de la camiseta", "La t de la camiseta"}));

// "t cuatro" is the laboratory name T4 in the medicine suite, where "libre" follows it. After
// "sentencia" the same two words must become the ruling number T-4, with the hyphen.
INSTANTIATE_TEST_SUITE_P(LaboratoryAndLegalAbbreviations, Law,
                         testing::Values(Case{"sentencia t cuatro de mil novecientos noventa y dos",
                                              "Sentencia T-4 de 1992", "Sentencia T-4 de 1992"}));

// Straight quotes look the same whether they open or close, so the case with two quoted words
// checks that every mark keeps its space on the outer side only. Spoken quotes work in dictation
// alone and give curly marks; the word behind the opening mark still counts as the sentence start,
// hence "“Sí”".
INSTANTIATE_TEST_SUITE_P(
    Quotes, Medicine,
    testing::Values(Case{"Refiere \"como un corrientazo\".", "Refiere \"como un corrientazo\".",
                         "Refiere \"como un corrientazo\"."},
                    Case{"dijo \"sí\" y luego \"no\"", "Dijo \"sí\" y luego \"no\"",
                         "Dijo \"sí\" y luego \"no\""},
                    Case{"abrir comillas sí cerrar comillas", "“Sí”",
                         "Abrir comillas sí cerrar comillas"}));

// Digits after a word that names an identifier must come out unchanged, without grouping points
// and with a leading zero such as that of 0312. The expediente number has 23 digits, more than a
// 64-bit integer can hold, so it cannot be passed through one. The context decides and not the
// length: 3104567890 is kept after "celular" and grouped after "llamó al". "clínica" alone is no
// identifier; "historia clínica" is.
INSTANTIATE_TEST_SUITE_P(
    DigitsKeptAsWritten, Medicine,
    testing::Values(
        Case{"la Resolución 0312 de 2019", "La Resolución 0312 de 2019",
             "La Resolución 0312 de 2019"},
        Case{"celular 3104567890, cédula 1020345678", "Celular 3104567890, cédula 1020345678",
             "Celular 3104567890, cédula 1020345678"},
        Case{"historia clínica 80123456 y radicado 20231234567",
             "Historia clínica 80123456 y radicado 20231234567",
             "Historia clínica 80123456 y radicado 20231234567"},
        Case{"teléfono 6015551234 expediente 11001310300120190012300",
             "Teléfono 6015551234 expediente 11001310300120190012300",
             "Teléfono 6015551234 expediente 11001310300120190012300"},
        // quantities still get their points; a number word after an identifier is as before
        Case{"1500000 pesos y 15000 plaquetas", "$1.500.000 y 15.000 plaquetas",
             "$1.500.000 y 15.000 plaquetas"},
        Case{"llamó al 3104567890", "Llamó al 3.104.567.890", "Llamó al 3.104.567.890"},
        Case{"número de hijos tres", "Número de hijos tres", "Número de hijos tres"},
        Case{"clínica 15000", "Clínica 15.000", "Clínica 15.000"}));

// Number words after an identifier also become plain digits: "doscientos treinta mil" is 230000
// and not 230.000. "número", "n.º", "No.", "#" or a colon may stand between the identifier word
// and its number without breaking the link. "número" by itself is not enough, as the count of
// leucocytes keeps its point in 12.000.
INSTANTIATE_TEST_SUITE_P(
    IdentifierNumbers, Medicine,
    testing::Values(Case{"historia clínica número doscientos treinta mil",
                         "Historia clínica número 230000", "Historia clínica número 230000"},
                    Case{"comparendo n.º 11001000000001234567",
                         "Comparendo n.º 11001000000001234567",
                         "Comparendo n.º 11001000000001234567"},
                    Case{"la factura No. 25000 y el caso # 15000",
                         "La factura No. 25000 y el caso # 15000",
                         "La factura No. 25000 y el caso # 15000"},
                    Case{"cédula: veinte mil", "Cédula: 20000", "Cédula: 20000"},
                    // a quantity keeps its points, also after "número de"
                    Case{"el número de leucocitos es doce mil", "El número de leucocitos es 12.000",
                         "El número de leucocitos es 12.000"}));

// The same rule with the law flag on: "doce mil trescientos" after "expediente número" is 12300,
// without the point a quantity would get.
INSTANTIATE_TEST_SUITE_P(IdentifierNumbers, Law,
                         testing::Values(Case{"expediente número doce mil trescientos",
                                              "Expediente número 12300",
                                              "Expediente número 12300"}));

// The mark is spoken after the question, so the opening "¿" has to be placed back at the start of
// the sentence. That start follows the last full stop or colon: after a stop the first word gets
// its capital, after a colon it stays in lower case, "Le pregunto: ¿tiene dolor?". In "bien punto
// y fiebre borra eso come" the command removes "y fiebre", so the mark goes before "Come". The
// transcript keeps all the spoken words.
INSTANTIATE_TEST_SUITE_P(
    Questions, Medicine,
    testing::Values(
        Case{"tiene dolor signo de interrogación", "¿Tiene dolor?",
             "Tiene dolor signo de interrogación"},
        Case{"refiere fiebre punto tiene dolor signo de interrogación",
             "Refiere fiebre. ¿Tiene dolor?",
             "Refiere fiebre punto tiene dolor signo de interrogación"},
        Case{"le pregunto dos puntos tiene dolor signo de interrogación",
             "Le pregunto: ¿tiene dolor?",
             "Le pregunto 2 puntos tiene dolor signo de interrogación"},
        // abbreviation points end no sentence; an erased sentence leaves no mark behind
        Case{"a las ocho a punto m punto tiene dolor signo de interrogación",
             "¿A las ocho a. m. tiene dolor?",
             "A las ocho a punto m punto tiene dolor signo de interrogación"},
        Case{"bien punto y fiebre borra eso come signo de interrogación", "Bien. ¿Come?",
             "Bien punto y fiebre borra eso come signo de interrogación"},
        // a sentence that already opens its question, or that holds no word
        Case{"¿tiene dolor signo de interrogación", "¿Tiene dolor?",
             "¿Tiene dolor signo de interrogación"},
        Case{"hola punto signo de interrogación", "Hola.?", "Hola punto signo de interrogación"}));

// An ordinal that opens a sentence and is followed by a colon goes into capitals, and the word
// after the colon keeps its lower case. A decision word is set in capitals only when a numbered
// point follows it: "resuelve: nada" gives just "Resuelve". The rule needs real colons, so
// dictated text gets the capitals in dictation only. In the transcript "dos puntos" is read as a
// quantity, "2 puntos", and the ordinals stay as they are.
INSTANTIATE_TEST_SUITE_P(
    NumberedPoints, Law,
    testing::Values(
        Case{"sexto dos puntos sin costas punto séptimo dos puntos archivar punto",
             "SEXTO: sin costas. SÉPTIMO: archivar.",
             "Sexto 2 puntos sin costas punto séptimo 2 puntos archivar punto"},
        Case{"Sexto: sin costas. Séptimo: archivar.", "SEXTO: sin costas. SÉPTIMO: archivar.",
             "SEXTO: sin costas. SÉPTIMO: archivar."},
        // not after a full stop, or without the colon
        Case{"el séptimo día", "El séptimo día", "El séptimo día"},
        Case{"llegó. séptimo día", "Llegó. Séptimo día", "Llegó. Séptimo día"},
        Case{"dijo, séptimo: nada", "Dijo, séptimo: nada", "Dijo, séptimo: nada"},
        Case{"fin. resuelve: nada", "Fin. Resuelve: nada", "Fin. Resuelve: nada"},
        // the first point right after the decision word's colon
        Case{"dispone dos puntos primero dos puntos admitir la demanda punto segundo "
             "dos puntos notificar punto",
             "DISPONE: PRIMERO: admitir la demanda. SEGUNDO: notificar.",
             "Dispone 2 puntos primero 2 puntos admitir la demanda punto segundo 2 "
             "puntos notificar punto"},
        Case{"Resuelve: primero: negar.", "RESUELVE: PRIMERO: negar.", "RESUELVE: PRIMERO: negar."},
        Case{"dijo: primero: nada", "Dijo: primero: nada", "Dijo: primero: nada"}));

// The clinical word before a single letter gives it the capital: "onda t", "factor v". "a", "e"
// and "y" are left alone because they are also Spanish words. In "en dos tres y a ve efe" the
// numbers can be understood only from what follows: "a ve efe" is the lead aVF, so "dos tres"
// become DII and DIII. "en dos tres y cuatro" has no such lead and stays as words.
INSTANTIATE_TEST_SUITE_P(
    LettersAfterClinicalWords, Medicine,
    testing::Values(Case{"inversión de la onda t y hepatitis tipo c",
                         "Inversión de la onda T y hepatitis tipo C",
                         "Inversión de la onda T y hepatitis tipo C"},
                    Case{"vitamina d, factor v y clase i", "Vitamina D, factor V y clase I",
                         "Vitamina D, factor V y clase I"},
                    // letters that are words, spelled letters, other words before the letter
                    Case{"vitamina a y e", "Vitamina a y e", "Vitamina a y e"},
                    Case{"tipo de dolor y tipo y frecuencia", "Tipo de dolor y tipo y frecuencia",
                         "Tipo de dolor y tipo y frecuencia"},
                    Case{"complejo q r s ancho", "Complejo q r s ancho", "Complejo q r s ancho"},
                    Case{"la t de la camiseta", "La t de la camiseta", "La t de la camiseta"},
                    // limb leads before an augmented lead
                    Case{"inversión de la onda t en dos tres y a ve efe",
                         "Inversión de la onda T en DII, DIII y aVF",
                         "Inversión de la onda T en DII, DIII y aVF"},
                    Case{"supradesnivel en uno aVL", "Supradesnivel en DI, aVL",
                         "Supradesnivel en DI, aVL"},
                    Case{"en dos tres y cuatro", "En dos tres y cuatro", "En dos tres y cuatro"}));

// The first case checks that the points of an address are not taken for full stops, even in
// dictation. The second has nearly the same words but no "arroba": "punto" is then a full stop in
// dictation and a word in the transcript, and "sesenta" belongs to "años" instead of the name.
INSTANTIATE_TEST_SUITE_P(
    Emails, Medicine,
    testing::Values(Case{"correo rosa punto martinez sesenta arroba correo punto com",
                         "Correo rosa.martinez60@correo.com", "Correo rosa.martinez60@correo.com"},
                    Case{"rosa punto martinez sesenta años", "Rosa. Martinez 60 años",
                         "Rosa punto martinez 60 años"}));

// The initial and its species must stand together: "s aureus" becomes "S. aureus", with the point
// added and the species in lower case, as "Pneumoniae" also loses its capital. In "e coli punto"
// the point after "E" belongs to the abbreviation and appears in both pipelines, while the spoken
// one becomes a full stop in dictation only.
INSTANTIATE_TEST_SUITE_P(
    Organisms, Medicine,
    testing::Values(Case{"se aísla e coli y s aureus", "Se aísla E. coli y S. aureus",
                         "Se aísla E. coli y S. aureus"},
                    Case{"crecimiento de escherichia coli y Klebsiella Pneumoniae",
                         "Crecimiento de Escherichia coli y Klebsiella pneumoniae",
                         "Crecimiento de Escherichia coli y Klebsiella pneumoniae"},
                    Case{"e coli punto", "E. coli.", "E. coli punto"},
                    Case{"el ciclo de krebs", "El ciclo de Krebs", "El ciclo de Krebs"},
                    // the genus or the species alone, or another word after the initial
                    Case{"tuberculosis pulmonar y candida", "Tuberculosis pulmonar y candida",
                         "Tuberculosis pulmonar y candida"},
                    Case{"la e de escuela", "La e de escuela", "La e de escuela"}));

// Letters, written or said by name, join their counts into one word: "ge tres pe dos ce uno a
// cero" gives G3P2C1A0. "a" is also a preposition, so it needs a count right after it; in "ge uno
// pe cero a las ocho" the formula ends at G1P0. A second "pe" ends it too, and what follows stays
// as words. A single pair, "la ge dos", is not enough to make a formula.
INSTANTIATE_TEST_SUITE_P(
    ObstetricFormula, Medicine,
    testing::Values(Case{"ge tres pe dos ce uno a cero", "G3P2C1A0", "G3P2C1A0"},
                    Case{"fórmula obstétrica g 2 p 1 a 1 v 2 sin complicaciones",
                         "Fórmula obstétrica G2P1A1V2 sin complicaciones",
                         "Fórmula obstétrica G2P1A1V2 sin complicaciones"},
                    Case{"ge uno pe cero a las ocho", "G1P0 a las ocho", "G1P0 a las ocho"},
                    // births without gestations first, a letter said twice, a count no formula has
                    Case{"pe dos ge tres", "Pe dos ge tres", "Pe dos ge tres"},
                    Case{"ge dos pe uno pe dos", "G2P1 pe dos", "G2P1 pe dos"},
                    Case{"ge treinta pe dos", "Ge 30 pe dos", "Ge 30 pe dos"},
                    Case{"la ge dos de la ruta", "La ge dos de la ruta", "La ge dos de la ruta"}));

// Groups are written one after another and not added up: 315, 4, 20, 32 and 10 make 3154203210,
// and a telephone number of ten digits is then spaced as 315 420 3210. Cédula and room numbers get
// no spaces: 1020, 345 and 678 give 1020345678. In "cuatro veinte dos tabletas" the "dos" counts
// the tablets, so the number stops at 315420, and its six digits are left unspaced.
INSTANTIATE_TEST_SUITE_P(
    NumbersSaidInGroups, Medicine,
    testing::Values(
        Case{"teléfono trescientos quince cuatro veinte treinta y dos diez",
             "Teléfono 315 420 3210", "Teléfono 315 420 3210"},
        Case{"celular tres cero cero uno dos tres cuatro cinco seis siete", "Celular 300 123 4567",
             "Celular 300 123 4567"},
        Case{"habitación tres cero cinco y cama doce cuatro", "Habitación 305 y cama 124",
             "Habitación 305 y cama 124"},
        Case{"cédula mil veinte trescientos cuarenta y cinco seiscientos setenta y ocho",
             "Cédula 1020345678", "Cédula 1020345678"},
        // the code word as the recogniser may write it, without its accent
        Case{"habitacion cuatro uno dos", "Habitacion 412", "Habitacion 412"},
        // a quantity after the number, a comma, a single group, or no code word
        Case{"teléfono trescientos quince cuatro veinte dos tabletas",
             "Teléfono 315420 dos tabletas", "Teléfono 315420 dos tabletas"},
        Case{"cama tres, dos pacientes", "Cama 3, dos pacientes", "Cama 3, dos pacientes"},
        Case{"habitación trescientos cinco", "Habitación 305", "Habitación 305"},
        Case{"tiene tres cuatro veces", "Tiene tres cuatro veces", "Tiene tres cuatro veces"},
        Case{"teléfono 3104567890 dos tabletas", "Teléfono 3104567890 dos tabletas",
             "Teléfono 3104567890 dos tabletas"}));

// After a code word, letters said by name, single letters and digits run together: "b jota ka 12
// ce" is BJK12C, and the "y" after it ends the code. Several letter names are also common words,
// so "te" in "el código te lo envío" and "de" in "la placa de dos metros" must not start a code;
// in the latter the number goes on to its unit, "2 m".
INSTANTIATE_TEST_SUITE_P(
    SpelledCodes, Law,
    testing::Values(Case{"vehículo de placas ene equis zeta cuatro cinco seis",
                         "Vehículo de placas NXZ456", "Vehículo de placas NXZ456"},
                    Case{"la placa b jota ka 12 ce y el conductor",
                         "La placa BJK12C y el conductor", "La placa BJK12C y el conductor"},
                    Case{"la sigla ce pe ese", "La sigla CPS", "La sigla CPS"},
                    // a lone letter, a vowel or "de" after the word, a larger number, no code word
                    Case{"el código te lo envío", "El código te lo envío", "El código te lo envío"},
                    Case{"la placa de dos metros", "La placa de 2 m", "La placa de 2 m"},
                    Case{"radicado te dos mil veinte", "Radicado te 2020", "Radicado te 2020"},
                    Case{"ene equis zeta cuatro", "Ene equis zeta cuatro",
                         "Ene equis zeta cuatro"}));

// Each side of "guion" is read by itself and written without grouping points: "cero cincuenta" is
// 050 and "doscientos mil" is 200000. Groups before it are placed side by side, so "once cero cero
// uno" is 11001. After "calle" or "carrera", "número" becomes "n.º", but only when a hyphenated
// number follows. A listed acronym takes the first number without a space: "pcsja veinte guion
// once mil quinientos sesenta y siete" is PCSJA20-11567.
INSTANTIATE_TEST_SUITE_P(
    HyphenatedNumbers, Law,
    testing::Values(
        Case{"calle ochenta y dos número once guion cuarenta", "Calle 82 n.º 11-40",
             "Calle 82 n.º 11-40"},
        Case{"folio de matrícula número cero cincuenta guion ciento veintitrés mil "
             "cuatrocientos cincuenta y seis",
             "Folio de matrícula número 050-123456", "Folio de matrícula número 050-123456"},
        Case{"radicado 11001 guion 31 guion cero tres", "Radicado 11001-31-03",
             "Radicado 11001-31-03"},
        // groups and digits said one by one before "guion", a small street number
        Case{"radicado once cero cero uno guion treinta y uno guion cero tres guion cero cero dos",
             "Radicado 11001-31-03-002", "Radicado 11001-31-03-002"},
        Case{"matrícula cero cinco cero guion doscientos mil", "Matrícula 050-200000",
             "Matrícula 050-200000"},
        Case{"carrera siete numero treinta y dos guion dieciséis", "Carrera 7 n.º 32-16",
             "Carrera 7 n.º 32-16"},
        Case{"tres guion cinco mil", "3-5000", "3-5000"},
        Case{"acuerdo pcsja veinte guion once mil quinientos sesenta y siete",
             "Acuerdo PCSJA20-11567", "Acuerdo PCSJA20-11567"},
        Case{"el acuerdo PSAA dieciséis guion diez mil cuatrocientos setenta y seis",
             "El acuerdo PSAA16-10476", "El acuerdo PSAA16-10476"},
        // a listed acronym before a number without "guion", an unlisted one before a code
        Case{"acuerdo pcsja veinte de dos mil", "Acuerdo pcsja 20 de 2000",
             "Acuerdo pcsja 20 de 2000"},
        Case{"oficio dian veinte guion once", "Oficio dian 20-11", "Oficio dian 20-11"},
        // an address without "guion", "número" before a code outside an address, no number
        // after "guion"
        Case{"calle ochenta y dos número once", "Calle 82 número 11", "Calle 82 número 11"},
        Case{"el número once guion cuarenta", "El número 11-40", "El número 11-40"},
        Case{"dos guion bajo", "Dos guion bajo", "Dos guion bajo"}));

// After a score "menos" becomes the minus sign "−", which is a different character from the hyphen
// in "T-score", so an edit must not swap them. "de" may stand between the score and its value. In
// "a las ocho menos diez" the word belongs to the time of day, and "de menos dos" without a score
// before it is left as words.
INSTANTIATE_TEST_SUITE_P(
    NegativeValues, Medicine,
    testing::Values(Case{"t score de menos dos coma ocho y z score menos uno",
                         "T-score de −2,8 y Z-score −1", "T-score de −2,8 y Z-score −1"},
                    // "menos" after any other word is the word
                    Case{"más o menos tres", "Más o menos tres", "Más o menos tres"},
                    Case{"a las ocho menos diez", "A las ocho menos diez", "A las ocho menos diez"},
                    Case{"de menos dos", "De menos dos", "De menos dos"}));

// Joining needs two things at once: a listed prefix, and a medicine as the result. "levo la" fails
// on the second and "meto tiroxina" on the first. The joined word gets a single capital at most,
// so "Dextro Metorfano" does not keep the one inside. The result behaves as a normal medicine
// name, with its dose after it as "50 µg".
INSTANTIATE_TEST_SUITE_P(
    SplitDrugNames, Medicine,
    testing::Values(Case{"levo tiroxina cincuenta microgramos e hidroxi cloroquina",
                         "Levotiroxina 50 µg e hidroxicloroquina",
                         "Levotiroxina 50 µg e hidroxicloroquina"},
                    Case{"Dextro Metorfano", "Dextrometorfano", "Dextrometorfano"},
                    // together no medicine, or no listed prefix
                    Case{"levo la mano", "Levo la mano", "Levo la mano"},
                    Case{"meto tiroxina", "Meto tiroxina", "Meto tiroxina"}));

// After a scale's name even a small number is written as a digit, "TIMI 3", while "dolor dos"
// keeps the word. The name may arrive in one word or two, as "birads" or "bi rads", and both give
// BI-RADS. "gamma" is joined only when "gt" follows it, so "la gamma de colores" stays as it is.
INSTANTIATE_TEST_SUITE_P(
    ScalesAndAcronyms, Medicine,
    testing::Values(Case{"mamografía birads cuatro y timi tres", "Mamografía BI-RADS 4 y TIMI 3",
                         "Mamografía BI-RADS 4 y TIMI 3"},
                    Case{"bi rads cero", "BI-RADS 0", "BI-RADS 0"},
                    Case{"la gamma gt de trescientos diez", "La gamma-GT de 310",
                         "La gamma-GT de 310"},
                    Case{"el valor más iva", "El valor más IVA", "El valor más IVA"},
                    // a small number after any other word stays a word
                    Case{"tipo de dolor dos", "Tipo de dolor dos", "Tipo de dolor dos"},
                    Case{"más o menos tres", "Más o menos tres", "Más o menos tres"},
                    Case{"la gamma de colores", "La gamma de colores", "La gamma de colores"}));

// The acronym does not depend on the field, so the same sentence must give the same result with
// the legal processor.
INSTANTIATE_TEST_SUITE_P(ScalesAndAcronyms, Law,
                         testing::Values(Case{"el valor más iva", "El valor más IVA",
                                              "El valor más IVA"}));

// At the start of the text or of a line, a number word with a full stop becomes a list number, and
// the item after it opens with a capital. What follows decides: another number makes a decimal,
// "uno punto cinco" is 1,5, and a line break leaves "Dos." as a word. "nueva línea" adds no point
// to the line before it, while "nuevo párrafo" gives "Hoy.". Written lists such as "Uno. Cefalea"
// are changed in both pipelines.
INSTANTIATE_TEST_SUITE_P(
    NumberedLists, Medicine,
    testing::Values(Case{"uno punto cefalea tensional nueva línea dos punto migraña",
                         "1. Cefalea tensional\n2. Migraña",
                         "Uno punto cefalea tensional nueva línea dos punto migraña"},
                    Case{"Uno. Cefalea tensional\nDiez. Migraña",
                         "1. Cefalea tensional\n10. Migraña", "1. Cefalea tensional\n10. Migraña"},
                    Case{"hoy nuevo párrafo tres punto control", "Hoy.\n\n3. Control",
                         "Hoy nuevo párrafo tres punto control"},
                    // a decimal, a number inside a sentence, an article, or nothing after the point
                    Case{"uno punto cinco por ciento", "1,5 %", "1,5 %"},
                    Case{"el uno punto cinco por ciento", "El 1,5 %", "El 1,5 %"},
                    Case{"tomó dos punto luego", "Tomó dos. Luego", "Tomó dos punto luego"},
                    Case{"una punto de sutura", "Una. De sutura", "Una punto de sutura"},
                    Case{"dos punto nueva línea", "Dos.\n", "Dos punto nueva línea"},
                    Case{"dos. 3 tabletas", "Dos. 3 tabletas", "Dos. 3 tabletas"}));

INSTANTIATE_TEST_SUITE_P(
    AccentsByContext, Medicine,
    testing::Values(
        Case{"el médico le solicito una ecografía y se continua cefazolina",
             "El médico le solicitó una ecografía y se continúa cefazolina",
             "El médico le solicitó una ecografía y se continúa cefazolina"},
        Case{"la paciente se cayo y se le realizo sutura al dia siguiente",
             "La paciente se cayó y se le realizó sutura al día siguiente",
             "La paciente se cayó y se le realizó sutura al día siguiente"},
        Case{"la médica tratante no lo solicito. Dia dos",
             "La médica tratante no lo solicitó. Día dos",
             "La médica tratante no lo solicitó. Día dos"},
        Case{"se le amplia el plazo y lo varia", "Se le amplía el plazo y lo varía",
             "Se le amplía el plazo y lo varía"},
        Case{"el médico me indico reposo y el paciente no mejoro",
             "El médico me indicó reposo y el paciente no mejoró",
             "El médico me indicó reposo y el paciente no mejoró"},
        // another reading left open: the speaker's "le", a fronted object, "se lo", an
        // indirect object, an adjective, a present form after "se"
        Case{"yo le solicito una ecografía", "Yo le solicito una ecografía",
             "Yo le solicito una ecografía"},
        Case{"le solicito una ecografía", "Le solicito una ecografía", "Le solicito una ecografía"},
        Case{"el examen lo solicito hoy", "El examen lo solicito hoy", "El examen lo solicito hoy"},
        Case{"para el paciente solicito una ecografía", "Para el paciente solicito una ecografía",
             "Para el paciente solicito una ecografía"},
        Case{"la paciente se lo solicito", "La paciente se lo solicito",
             "La paciente se lo solicito"},
        Case{"a la paciente le solicito y en el servicio le indico",
             "A la paciente le solicito y en el servicio le indico",
             "A la paciente le solicito y en el servicio le indico"},
        Case{"con la continua vigilancia el dolor continua",
             "Con la continua vigilancia el dolor continúa",
             "Con la continua vigilancia el dolor continúa"},
        Case{"el agua continua y la dosis varia", "El agua continua y la dosis varia",
             "El agua continua y la dosis varia"},
        Case{"se solicita y se indica", "Se solicita y se indica", "Se solicita y se indica"},
        Case{"la médico lo solicita", "La médico lo solicita", "La médico lo solicita"}));

// People of a lawsuit, such as "el juez", "la parte demandante" and "el demandado", count as
// third-person subjects too, also with "no" before the verb. "el despacho" does not, so "ordeno"
// after it keeps its form.
INSTANTIATE_TEST_SUITE_P(AccentsByContext, Law,
                         testing::Values(Case{"el juez le ordeno pagar y se archivo el proceso",
                                              "El juez le ordenó pagar y se archivó el proceso",
                                              "El juez le ordenó pagar y se archivó el proceso"},
                                         Case{"la parte demandante presento la demanda y el "
                                              "demandado no contesto",
                                              "La parte demandante presentó la demanda y el "
                                              "demandado no contestó",
                                              "La parte demandante presentó la demanda y el "
                                              "demandado no contestó"},
                                         Case{"el término continua corriendo",
                                              "El término continúa corriendo",
                                              "El término continúa corriendo"},
                                         Case{"el despacho le ordeno", "El despacho le ordeno",
                                              "El despacho le ordeno"}));

// Only tokenize and render_tokens run here, without the steps that know abbreviations. "mmHg" and
// "mL" stand after a full stop and would get a capital like "hola", but the capital inside the
// word prevents it. "ph" has none and is treated as a plain word, "Ph".
TEST(Render, AWordWithACapitalInsideKeepsItsCaseAtASentenceStart) {
  EXPECT_EQ(render_tokens(tokenize("pH 7,4. mmHg. mL. hola. ph")), "pH 7,4. mmHg. mL. Hola. Ph");
}

TEST(EponymList, EveryNameStartsWithAnAsciiCapital) {
  const auto lines = list_lines(eponym_list_text());
  // ASSERT stops the test when the list comes back short; with an empty list the loop below would
  // check nothing and pass.
  ASSERT_GT(lines.size(), 200u);
  for (std::string_view line : lines) {
    // The test looks at one byte, so a name that starts with an accented capital fails, because in
    // UTF-8 such a letter begins with a byte outside A to Z. front() also needs every line to be
    // non-empty.
    EXPECT_TRUE(line.front() >= 'A' && line.front() <= 'Z') << line;
  }
}

// The route step looks only at words of two or three letters.
TEST(RouteList, EveryEntryIsTwoOrThreeCapitals) {
  const auto lines = list_lines(route_list_text());
  ASSERT_GE(lines.size(), 9u);
  for (std::string_view line : lines) {
    // The written form ends at the tab. In a line without one, find gives npos and substr then
    // takes the whole line.
    const std::string_view written = line.substr(0, line.find('\t'));
    EXPECT_TRUE(
        written.size() >= 2 && written.size() <= 3 &&
        std::all_of(written.begin(), written.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        << line;
  }
}

// A scale's name reaches the number step as one word that opens with a capital.
TEST(ScaleList, EveryNameIsOneWordWithACapital) {
  const auto lines = list_lines(scale_list_text());
  ASSERT_GE(lines.size(), 4u);
  for (std::string_view line : lines) {
    // The search covers the whole line, so a space anywhere in it fails the test; a hyphen inside
    // the name is allowed.
    EXPECT_TRUE(line.find(' ') == std::string_view::npos && line.front() >= 'A' &&
                line.front() <= 'Z')
        << line;
  }
}

TEST(AbbreviationList, EveryEntryStartsWithAPointedWord) {
  const auto lines = list_lines(abbreviation_list_text());
  ASSERT_FALSE(lines.empty());
  for (std::string_view line : lines) {
    // The first word ends at a space or a tab, so an entry that began with "a. m." would be
    // checked on "a." alone.
    const std::string_view first = line.substr(0, line.find_first_of(" \t"));
    // The size check rejects an entry whose first word is nothing but a point, which would
    // otherwise pass ends_with.
    EXPECT_TRUE(first.size() > 1 && first.ends_with('.')) << line;
  }
}

}  // namespace
}  // namespace talmora::text
