// Realistic consultations, prescriptions and hearings through the review with the clinical
// lists compiled into the program: what a physician reading the overlay must see.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "talmora/text/pipeline/processor.hpp"
#include "talmora/text/terms/review_terms.hpp"
#include "talmora/text/terms/term_index.hpp"
#include "talmora/text/terms/term_key.hpp"

namespace talmora::text {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;

const TermIndex& clinical_index() {
  static const TermIndex index = build_term_index();
  return index;
}

std::vector<std::string> folded_texts(const std::vector<TermFinding>& findings, TermKind kind) {
  std::vector<std::string> out;
  for (const auto& finding : findings) {
    if (finding.kind == kind) out.push_back(fold_word(finding.text));
  }
  return out;
}

const TermFinding* finding_of(const std::vector<TermFinding>& findings, std::string_view text) {
  const auto found = std::find_if(findings.begin(), findings.end(), [&](const TermFinding& f) {
    return fold_word(f.text) == fold_word(text);
  });
  return found == findings.end() ? nullptr : &*found;
}

// One short prescription per common drug family; every drug in it is named, and nothing
// else in it is a clinical term.
struct Prescription {
  std::string text;
  std::vector<std::string> drugs;
};

const Prescription kPrescriptions[] = {
    // statins
    {"Atorvastatina 40 mg, una tableta en la noche.", {"atorvastatina"}},
    {"Rosuvastatina 20 mg cada noche por tres meses.", {"rosuvastatina"}},
    {"Atorvastatina más ezetimiba 10/10 mg una tableta diaria.", {"atorvastatina", "ezetimiba"}},
    {"Lovastatina 20 mg una tableta con la cena.", {"lovastatina"}},
    // antihypertensives
    {"Losartán 50 mg cada 12 horas.", {"losartan"}},
    {"Enalapril 20 mg cada 12 horas y amlodipino 5 mg al día.", {"enalapril", "amlodipino"}},
    {"Hidroclorotiazida 25 mg en la mañana.", {"hidroclorotiazida"}},
    {"Sacubitril valsartán 50 mg cada 12 horas.", {"sacubitril", "valsartan"}},
    {"Metoprolol 50 mg cada 12 horas.", {"metoprolol"}},
    {"Carvedilol 6,25 mg cada 12 horas con las comidas.", {"carvedilol"}},
    // antibiotics
    {"Amoxicilina 500 mg cada 8 horas por siete días.", {"amoxicilina"}},
    {"Piperacilina tazobactam 4,5 g cada 6 horas.", {"piperacilina", "tazobactam"}},
    {"Sulfametoxazol trimetoprim 800/160 mg cada 12 horas por cinco días.",
     {"sulfametoxazol", "trimetoprim"}},
    {"Imipenem cilastatina 500 mg cada 6 horas.", {"imipenem", "cilastatina"}},
    {"Ciprofloxacino 500 mg cada 12 horas por diez días.", {"ciprofloxacino"}},
    {"Cefalexina 500 mg cada 6 horas.", {"cefalexina"}},
    {"Azitromicina 500 mg al día por tres días.", {"azitromicina"}},
    {"Clindamicina 300 mg cada 8 horas.", {"clindamicina"}},
    // anticoagulants
    {"Warfarina 5 mg al día.", {"warfarina"}},
    {"Rivaroxabán 20 mg con la cena.", {"rivaroxaban"}},
    {"Apixabán 5 mg cada 12 horas.", {"apixaban"}},
    {"Enoxaparina 40 mg al día por diez días.", {"enoxaparina"}},
    {"Dabigatrán 150 mg cada 12 horas.", {"dabigatran"}},
    // analgesics, also with codeine
    {"Acetaminofén con codeína 325/30 mg cada 6 horas si hay dolor.", {"acetaminofen", "codeina"}},
    {"Ácido acetilsalicílico 100 mg al día.", {"acido acetilsalicilico"}},
    {"Ibuprofeno 400 mg cada 8 horas por tres días.", {"ibuprofeno"}},
    {"Naproxeno 250 mg cada 12 horas.", {"naproxeno"}},
    // bronchodilator combinations
    {"Salmeterol fluticasona 25/250 dos inhalaciones cada 12 horas.",
     {"salmeterol", "fluticasona"}},
    {"Formoterol budesonida 4,5/160 una inhalación cada 12 horas.", {"formoterol", "budesonida"}},
    {"Salbutamol dos inhalaciones cada 4 horas.", {"salbutamol"}},
    // opioids
    {"Tramadol 50 mg cada 8 horas.", {"tramadol"}},
    {"Morfina 5 mg cada 4 horas.", {"morfina"}},
    {"Fentanilo 25 mcg cada 72 horas.", {"fentanilo"}},
    {"Hidromorfona 2 mg cada 6 horas.", {"hidromorfona"}},
    // antiepileptics
    {"Ácido valproico 500 mg cada 12 horas.", {"acido valproico"}},
    {"Levetiracetam 500 mg cada 12 horas.", {"levetiracetam"}},
    {"Carbamazepina 200 mg cada 8 horas.", {"carbamazepina"}},
    // insulins, antiparkinson and hormonal combinations
    {"Insulina glargina 20 unidades en la noche.", {"insulina glargina"}},
    {"Levodopa carbidopa 250/25 mg cada 8 horas.", {"levodopa", "carbidopa"}},
    {"Etinilestradiol levonorgestrel una tableta diaria.", {"etinilestradiol", "levonorgestrel"}},
    // a skin product prescribed by its class
    {"Protector solar con color cada 3 horas.", {"protector solar"}},
};

TEST(ClinicalReview, EveryDrugOfAPrescriptionIsFoundAndNothingElse) {
  for (const auto& prescription : kPrescriptions) {
    const auto findings = review_terms(clinical_index(), prescription.text);
    std::vector<std::string> all;
    for (const auto& finding : findings) all.push_back(fold_word(finding.text));
    EXPECT_THAT(all, UnorderedElementsAreArray(prescription.drugs)) << prescription.text;
    EXPECT_THAT(folded_texts(findings, TermKind::kMedicamento),
                UnorderedElementsAreArray(prescription.drugs))
        << prescription.text;
  }
}

TEST(ClinicalReview, PrinciplesStandAsPrescriptionsWriteThem) {
  const TermIndex& index = clinical_index();
  struct Case {
    const char* key;
    bool medicine;
  };
  const Case cases[] = {
      {"acido acetilsalicilico", true},
      {"acetilsalicilico acido", false},
      {"fentanilo", true},
      {"fentanyl", false},
      {"acido valproico", true},
      {"acido tranexamico", true},
      {"ezetimiba", true},
      // the combination line itself is no term
      {"atorvastatina y ezetimiba", false},
  };
  for (const auto& c : cases) {
    const TermKind* found = index.terms.find(TermKey::of_text(c.key));
    const bool medicine = found != nullptr && *found == TermKind::kMedicamento;
    EXPECT_EQ(medicine, c.medicine) << c.key;
  }
}

TEST(ClinicalReview, LookAlikesBeginWithTheSameLetter) {
  struct Case {
    const char* text;
    const char* term;
    const char* shown;      // must be among the look-alikes; empty for none
    const char* not_shown;  // must not be among them
  };
  const Case cases[] = {
      {"Se inicia vitamina D.", "vitamina D", "", "ketamina"},
      {"Con oxígeno por cánula.", "oxígeno", "", "tamoxifeno"},
      {"Se aplica insulina.", "insulina", "", "minociclina"},
      {"Retiro de puntos en diez días.", "Retiro de puntos", "", "reticulocitos"},
      // real look-alike pairs still show
      {"Se formula tramadol.", "tramadol", "trazodona", ""},
      {"Se formula hidralazina.", "hidralazina", "hidroxizina", ""},
      {"Se formula clonazepam.", "clonazepam", "clonidina", ""},
      {"Se formula prednisona.", "prednisona", "prednisolona", ""},
  };
  for (const auto& c : cases) {
    const auto findings = review_terms(clinical_index(), c.text);
    const TermFinding* finding = finding_of(findings, c.term);
    ASSERT_NE(finding, nullptr) << c.text;
    if (*c.shown != '\0') {
      EXPECT_THAT(finding->confusable, Contains(c.shown)) << c.text;
    }
    if (*c.not_shown != '\0') {
      EXPECT_THAT(finding->confusable, Not(Contains(c.not_shown))) << c.text;
    }
    for (const auto& name : finding->confusable) {
      EXPECT_EQ(fold_word(name).front(), fold_word(c.term).front()) << c.text << " " << name;
    }
  }
}

TEST(ClinicalReview, AMeasuredElectrolyteIsAnExam) {
  struct Case {
    const char* text;
    const char* term;
    TermKind kind;
  };
  const Case cases[] = {
      {"Potasio de 6,8 en el control.", "Potasio", TermKind::kExamen},
      {"Potasio 6,8.", "Potasio", TermKind::kExamen},
      {"Sodio de 128 al ingreso.", "Sodio", TermKind::kExamen},
      // without a value it stays a medicine
      {"Se repone potasio por vía oral.", "potasio", TermKind::kMedicamento},
  };
  for (const auto& c : cases) {
    const auto findings = review_terms(clinical_index(), c.text);
    const TermFinding* finding = finding_of(findings, c.term);
    ASSERT_NE(finding, nullptr) << c.text;
    EXPECT_EQ(finding->kind, c.kind) << c.text;
    EXPECT_THAT(finding->confusable, Not(Contains("amputación"))) << c.text;
  }
}

TEST(ClinicalReview, ABareSymptomIsNoDisease) {
  struct Case {
    const char* text;
    std::vector<std::string> diseases;
  };
  const Case cases[] = {
      {"Consulta por dolor desde hace tres días.", {}},
      {"Refiere fiebre y tos.", {}},
      {"Malestar general.", {}},
      {"Consulta por dolor torácico.", {"dolor toracico"}},
      {"Antecedente de fiebre reumática.", {"fiebre reumatica"}},
      {"Cefalea intensa.", {"cefalea"}},
  };
  for (const auto& c : cases) {
    const auto findings = review_terms(clinical_index(), c.text);
    EXPECT_THAT(folded_texts(findings, TermKind::kEnfermedad),
                UnorderedElementsAreArray(c.diseases))
        << c.text;
  }
}

// Everyday words that the lists also hold as a brand, a principle, a disease or a body
// part: a term only where the sentence reads clinically.
TEST(ClinicalReview, EverydayWordsAreTermsOnlyInClinicalUse) {
  struct Case {
    const char* text;
    const char* word;
    std::optional<TermKind> kind;  // none: the word is no finding
  };
  const Case cases[] = {
      // brands that are Spanish words: a strength, a form, a dose or a prescribing verb
      {"Paciente en UCI, balance hídrico positivo.", "balance", std::nullopt},
      {"Se activa código rojo en sala de partos.", "activa", std::nullopt},
      {"La meta es bajar de peso y tomar 2 litros de agua.", "meta", std::nullopt},
      {"La meta sobre todo es dormir bien.", "meta", std::nullopt},
      {"Balance 500 mg cada 8 horas.", "Balance", TermKind::kMedicamento},
      {"Se inicia Balance por la noche.", "Balance", TermKind::kMedicamento},
      {"Se formula Meta dos inhalaciones cada 12 horas.", "Meta", TermKind::kMedicamento},
      {"Una tableta de Meta al día.", "Meta", TermKind::kMedicamento},
      // principles that are everyday words
      {"El hierro de la ventana está oxidado.", "hierro", std::nullopt},
      {"Sulfato ferroso 300 mg, hierro 100 mg al día.", "hierro", TermKind::kMedicamento},
      {"Se inicia hierro por anemia ferropénica.", "hierro", TermKind::kMedicamento},
      {"Tratamiento con hierro por tres meses.", "hierro", TermKind::kMedicamento},
      {"Quiere dejar la nicotina del cigarrillo.", "nicotina", std::nullopt},
      {"Parches de nicotina de 21 mg.", "nicotina", TermKind::kMedicamento},
      // an electrolyte without a medicine is the lab value
      {"Se le sube el sodio cuando come.", "sodio", TermKind::kExamen},
      {"Se repone potasio por vía oral.", "potasio", TermKind::kMedicamento},
      {"Cloruro de sodio 0,9 % a 80 mL/h.", "Cloruro de sodio", TermKind::kMedicamento},
      // the disease and its everyday sense
      {"Me da rabia que no me llamen.", "rabia", std::nullopt},
      {"Mordedura de perro con riesgo de rabia.", "rabia", TermKind::kEnfermedad},
      {"El problema jurídico es la prescripción.", "problema", std::nullopt},
      // body parts with an everyday sense, also in a sentence that names another body part
      {"Le duele la rodilla, pero la consulta no es tan cara.", "cara", std::nullopt},
      {"Dolor en la rodilla porque la terapia es muy cara.", "cara", std::nullopt},
      {"Herida en la cara con dolor.", "cara", TermKind::kAnatomia},
      {"El martillo se le cayó en el pie derecho.", "martillo", std::nullopt},
      {"Se golpeó la mano con un martillo.", "martillo", std::nullopt},
      {"Fractura del martillo y del yunque del oído derecho.", "Fractura del martillo",
       TermKind::kEnfermedad},
      {"Erosión del martillo y del yunque del oído derecho.", "martillo", TermKind::kAnatomia},
      {"Tiene una espinilla en la nariz.", "espinilla", std::nullopt},
      {"Le salen espinillas en la frente.", "espinillas", std::nullopt},
      {"Golpe en la espinilla derecha.", "espinilla derecha", TermKind::kAnatomia},
      {"Golpe en la otra espinilla al caer.", "espinilla", TermKind::kAnatomia},
  };
  for (const auto& c : cases) {
    const auto findings = review_terms(clinical_index(), c.text);
    const TermFinding* finding = finding_of(findings, c.word);
    if (!c.kind) {
      EXPECT_EQ(finding, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(finding, nullptr) << c.text;
    EXPECT_EQ(finding->kind, *c.kind) << c.text;
  }
}

// Every finding of a text as "kind: text", in text order.
std::vector<std::string> described(const std::vector<TermFinding>& findings) {
  std::vector<std::string> out;
  for (const auto& finding : findings) {
    out.push_back(std::string(term_kind_name(finding.kind)) + ": " + finding.text);
  }
  return out;
}

struct Sentence {
  const char* text;
  std::vector<std::string> findings;  // every finding, "kind: text"
};

void expect_findings(const std::vector<Sentence>& sentences) {
  for (const auto& sentence : sentences) {
    EXPECT_THAT(described(review_terms(clinical_index(), sentence.text)),
                ElementsAreArray(sentence.findings))
        << sentence.text;
  }
}

// What a physician checks in a note: each term whole, of its kind.
TEST(ClinicalReview, FindingsCoverTheWholeTermAPhysicianChecks) {
  expect_findings({
      // saline where it is given; a nasal wash is no medicine
      {"Se inician LEV con solución salina 0,9 % a 80 mL/h.", {"medicamento: solución salina"}},
      {"LEV con SSN 0,9 % a 100 mL/h.", {"medicamento: SSN"}},
      {"Bolo de SSN y luego LEV.", {"medicamento: SSN"}},
      {"Lavado nasal con solución salina.", {}},
      // both principles of a combination, however it is written
      {"Ampicilina/sulbactam 3 g cada 6 horas.",
       {"medicamento: Ampicilina", "medicamento: sulbactam"}},
      {"Ampicilina sulbactam 3 g IV cada 6 horas.",
       {"medicamento: Ampicilina", "medicamento: sulbactam"}},
      {"Amoxicilina/ácido clavulánico 875 mg cada 12 horas.",
       {"medicamento: Amoxicilina", "medicamento: ácido clavulánico"}},
      // lab abbreviations; Na, K and Cl only before their value
      {"PCR de 45, VSG de 30, HbA1c de 8,2 %, TFG de 55.",
       {"examen: PCR", "examen: VSG", "examen: HbA1c", "examen: TFG"}},
      {"Na 135, K 4,2, Cl 102.", {"examen: Na", "examen: K", "examen: Cl"}},
      {"Se formula vitamina K 10 mg.", {"medicamento: vitamina K"}},
      // a salt and a vitamin as the drug register names them, given or measured
      {"Sulfato de zinc 20 mg al día, vitamina B1 y clorhidrato de tiamina.",
       {"medicamento: Sulfato de zinc", "medicamento: vitamina B1",
        "medicamento: clorhidrato de tiamina"}},
      {"Vitamina D3 de 15 ng/mL; se formula vitamina D3 2000 UI y carbonato de calcio 600 mg.",
       {"examen: Vitamina D3", "medicamento: vitamina D3", "medicamento: carbonato de calcio"}},
      {"Se solicita vitamina B1 y TSH.", {"examen: vitamina B1", "examen: TSH"}},
      // the class of preparation completes the principle's name; alone it is no medicine
      {"Anfotericina B liposomal 3 mg/kg y doxorrubicina liposomal pegilada.",
       {"medicamento: Anfotericina B liposomal", "medicamento: doxorrubicina liposomal pegilada"}},
      {"Compró una crema liposomal en la tienda.", {}},
      // a salt of a metal that the name table writes metal first, as a prescription says it
      {"Cauterización con nitrato de plata; baños con permanganato de potasio.",
       {"procedimiento: Cauterización", "medicamento: nitrato de plata",
        "medicamento: permanganato de potasio"}},
      // a test the lists name with "en" and its sample, said by the sample's adjective, with
      // the time it is collected over; a site before "a" says when, not where
      {"Cortisol sérico posterior a supresión con dexametasona, cortisol libre urinario en 24 "
       "horas y osmolaridad urinaria de 600.",
       {"examen: Cortisol sérico", "medicamento: dexametasona",
        "examen: cortisol libre urinario en 24 horas", "examen: osmolaridad urinaria"}},
      {"Radiografía de tórax posterior al drenaje. La tubería urinaria del edificio.",
       {"examen: Radiografía de tórax"}},
      // an image named by a head that needs the body part it shows, with its technique
      {"Resonancia multiparamétrica de próstata, resonancia de rodilla derecha, placa de tórax y "
       "doppler de miembros inferiores.",
       {"examen: Resonancia multiparamétrica de próstata", "examen: resonancia de rodilla derecha",
        "examen: placa de tórax", "examen: doppler de miembros inferiores"}},
      {"La resonancia de sus palabras en el auditorio; la placa de la moto.", {}},
      // the vessels and the pharynx by all their names
      {"Radiografía lateral de cavum, ecografía de rinofaringe y angiotomografía de vasos "
       "intracraneales.",
       {"examen: Radiografía lateral de cavum", "examen: ecografía de rinofaringe",
        "examen: angiotomografía de vasos intracraneales"}},
      {"Se le cayó el vaso de agua y volvió a los vasos del jardín.", {}},
      // the position an image of a part is taken in, after the word that introduces it
      {"Radiografía de rodillas con carga, radiografía de pelvis AP y en posición de rana y "
       "radiografía de columna lumbar en bipedestación.",
       {"examen: Radiografía de rodillas con carga",
        "examen: radiografía de pelvis AP y en posición de rana",
        "examen: radiografía de columna lumbar en bipedestación"}},
      {"Carga viral de VIH indetectable; ecografía con apoyo de la familia.",
       {"examen: Carga viral de VIH", "examen: ecografía"}},
      // the intent of a cancer treatment and an absolute count complete their names
      {"Quimioterapia neoadyuvante con docetaxel, radioterapia adyuvante y quimioterapia "
       "paliativa. Neutrófilos absolutos de 500.",
       {"procedimiento: Quimioterapia neoadyuvante", "medicamento: docetaxel",
        "procedimiento: radioterapia adyuvante", "procedimiento: quimioterapia paliativa",
        "examen: Neutrófilos absolutos"}},
      {"Reposo absoluto en casa; un tratamiento paliativo del conflicto.", {}},
      // a compound's locant inside the name of the analyte the CUPS measures
      {"Glucosa 6 fosfato deshidrogenasa normal, alfa 1 antitripsina baja y beta 2 "
       "microglobulina de 3. Glucosa 6 horas después de comer de 140.",
       {"examen: Glucosa 6 fosfato deshidrogenasa", "examen: alfa 1 antitripsina",
        "examen: beta 2 microglobulina", "examen: Glucosa"}},
      // the medicine a test is done with belongs to the exam; a value it reports does not
      {"Ecocardiograma con dobutamina y prueba de supresión con dexametasona; uroanálisis con "
       "glucosa negativa.",
       {"examen: Ecocardiograma con dobutamina", "examen: prueba de supresión con dexametasona",
        "examen: uroanálisis", "examen: glucosa"}},
      // a hormone the exam lists measure is the level where it is measured fasting or rated
      {"Insulina en ayunas de 30; estradiol bajo, se formula estradiol 2 mg. Se inicia insulina "
       "en ayunas.",
       {"examen: Insulina en ayunas", "examen: estradiol", "medicamento: estradiol",
        "medicamento: insulina"}},
      // a poisoning or an allergy with the substance that causes it is one diagnosis
      {"Alergia a la penicilina benzatínica, hipersensibilidad a AINES e intoxicación por litio. "
       "Se formula penicilina.",
       {"enfermedad: Alergia a la penicilina benzatínica", "enfermedad: hipersensibilidad a AINES",
        "enfermedad: intoxicación por litio", "medicamento: penicilina"}},
      // and so is an intolerance to a sugar; to the oral route it is a symptom
      {"Intolerancia a la glucosa e intolerancia a la lactosa; curva de tolerancia a la glucosa.",
       {"enfermedad: Intolerancia a la glucosa", "enfermedad: intolerancia a la lactosa",
        "examen: curva de tolerancia a la glucosa"}},
      // a hormone with the chain it is measured by is the exam; without it, the medicine given
      {"Gonadotropina coriónica humana fracción beta de 90 y subunidad alfa de TSH. Se aplica "
       "gonadotropina coriónica humana 5.000 UI.",
       {"examen: Gonadotropina coriónica humana fracción beta", "examen: TSH",
        "medicamento: gonadotropina coriónica humana"}},
      // a test with the letter of the antigen or factor it measures
      {"Antiestreptolisinas O de 600 y proteína C reactiva; hemograma y TSH normales.",
       {"examen: Antiestreptolisinas O", "examen: proteína C reactiva", "examen: hemograma",
        "examen: TSH"}},
      // a position before "a" says when, not where (posterior a la dexametasona)
      {"Cortisol sérico posterior a 1 mg de dexametasona; radiografía de fémur distal.",
       {"examen: Cortisol sérico", "medicamento: dexametasona",
        "examen: radiografía de fémur distal"}},
      // a principle no list holds yet, known by the stem of its international name; not a
      // word of the dictionary that ends the same
      {"Se inicia nirmatrelvir, zafirlukast, lormetazepam, rizatriptán, tinzaparina y edoxabán.",
       {"medicamento: nirmatrelvir", "medicamento: zafirlukast", "medicamento: lormetazepam",
        "medicamento: rizatriptán", "medicamento: tinzaparina", "medicamento: edoxabán"}},
      {"Vamos a servir la cena y a vivir tranquilos; la medalla de platino.", {}},
      // the abbreviations and formulas a prescription writes
      {"Se deja DAD al 5 % y KCl 20 mEq, MgSO4 2 g IV; HCTZ 25 mg, TMP-SMX y HBPM.",
       {"medicamento: DAD", "medicamento: KCl", "medicamento: MgSO4", "medicamento: HCTZ",
        "medicamento: TMP-SMX", "medicamento: HBPM"}},
      // a vaccine by its kind or what it protects against, whole, and by the schedule's names;
      // not the word vacuna alone, nor a disease the patient had
      {"Se aplica vacuna contra la influenza, vacuna neumocócica conjugada y vacuna de "
       "hepatitis B.",
       {"medicamento: vacuna contra la influenza", "medicamento: vacuna neumocócica conjugada",
        "medicamento: vacuna de hepatitis B"}},
      {"Vacuna contra el virus del papiloma humano; vacuna contra sarampión y rubéola.",
       {"medicamento: Vacuna contra el virus del papiloma humano",
        "medicamento: vacuna contra sarampión y rubéola"}},
      {"Vacuna contra Haemophilus influenzae tipo b, contra meningococo B y vacuna BCG.",
       {"medicamento: Vacuna contra Haemophilus influenzae tipo b", "medicamento: vacuna BCG"}},
      {"Vacuna contra sarampión, rubéola y paperas; vacuna contra rotavirus, neumococo 13 "
       "valente.",
       {"medicamento: Vacuna contra sarampión, rubéola y paperas",
        "medicamento: vacuna contra rotavirus"}},
      // after y, a vaccine given by its abbreviation is the next vaccine; a germ's, a target
      {"Vacuna contra la hepatitis A y DPT de refuerzo; vacuna contra la hepatitis B y BCG; "
       "vacuna contra el VPH y la hepatitis B.",
       {"medicamento: Vacuna contra la hepatitis A", "medicamento: DPT",
        "medicamento: vacuna contra la hepatitis B", "medicamento: BCG",
        "medicamento: vacuna contra el VPH y la hepatitis B"}},
      {"Se aplica BCG. Vacuna contra el VPH.",
       {"medicamento: BCG", "medicamento: Vacuna contra el VPH"}},
      {"Recibe hierro profiláctico y solución de Hartmann. Se toma el sodio en la muestra.",
       {"medicamento: hierro", "medicamento: solución de Hartmann", "examen: sodio"}},
      {"Recibió BCG, pentavalente, triple viral y Tdap.",
       {"medicamento: BCG", "medicamento: pentavalente", "medicamento: triple viral",
        "medicamento: Tdap"}},
      {"Trae el carné de vacunas al día; la vacuna de hoy no le dio fiebre. Se vacuna en el "
       "centro de salud.",
       {}},
      {"Antecedente de hepatitis B y sarampión en la infancia.",
       {"enfermedad: hepatitis B", "enfermedad: sarampión"}},
      // an antibody with what it acts against; names dictated otherwise than the register's
      {"Se administra inmunoglobulina anti-D 300 mcg IM, ácido folínico y surfactante pulmonar.",
       {"medicamento: inmunoglobulina anti-D", "medicamento: ácido folínico",
        "medicamento: surfactante pulmonar"}},
      // a substance measured in a sample or reported positive is an exam; an everyday word
      // joined to the medicine before it is one more principle given
      {"Etanol en sangre de 150 mg/dL; se administra tiamina 100 mg IV.",
       {"examen: Etanol en sangre", "medicamento: tiamina"}},
      {"Se inicia hidróxido de aluminio y magnesio; magnesio de 1,4.",
       {"medicamento: hidróxido de aluminio", "medicamento: magnesio", "examen: magnesio"}},
      {"La ventana de aluminio, el cromo del carro, el bario, el cobalto y la lisina.", {}},
      // a nutrient of a diet is neither given nor measured
      {"Dieta baja en sodio y potasio, alimentos ricos en hierro; sodio de 128, se repone sodio.",
       {"examen: sodio", "medicamento: sodio"}},
      {"Plan: hierro, ácido fólico y control. Egresa con calcio y zinc. El hierro y el acero "
       "de la ventana. Sodio y potasio normales, se inicia furosemida.",
       {"medicamento: hierro", "medicamento: ácido fólico", "medicamento: calcio",
        "medicamento: zinc", "examen: Sodio", "examen: potasio", "medicamento: furosemida"}},
      // the second principle of a combination said without ácido or its salt
      {"Amoxicilina clavulánico 875/125 mg; amoxicilina con clavulanato en niños.",
       {"medicamento: Amoxicilina", "medicamento: clavulánico", "medicamento: amoxicilina",
        "medicamento: clavulanato"}},
      // the letter or the form the register writes with a principle
      {"Penicilina G benzatínica 2.400.000 UI, toxina botulínica tipo A y hierro carboximaltosa.",
       {"medicamento: Penicilina G benzatínica", "medicamento: toxina botulínica tipo A",
        "medicamento: hierro carboximaltosa"}},
      {"Se formula Losartán HCT 50/12,5 mg y crema de óxido de zinc; HCT de 38 %.",
       {"medicamento: Losartán HCT", "medicamento: óxido de zinc", "examen: HCT"}},
      {"Se formula Dolex Forte, Advil Max, Buscapina Compositum y Caltrate D. El plus de la "
       "póliza.",
       {"medicamento: Dolex Forte", "medicamento: Advil Max", "medicamento: Buscapina Compositum",
        "medicamento: Caltrate D"}},
      {"La K de la palabra kilo.", {}},
      {"Urea de 80 y prueba de aliento con urea.",
       {"examen: Urea", "examen: prueba de aliento con urea"}},
      {"Gases venosos, cultivo de esputo, antígeno para influenza negativo y BACAF.",
       {"examen: Gases venosos", "examen: cultivo de esputo", "examen: antígeno para influenza",
        "procedimiento: BACAF"}},
      {"Anti-HCV negativo, toxoplasma IgG positivo e IgM para dengue negativa.",
       {"examen: Anti-HCV", "examen: toxoplasma IgG", "examen: IgM para dengue"}},
      {"Rx de tórax, RM de rodilla y EKG. Neutrófilos de 85 %, FSH y LH. pCO2 de 50.",
       {"examen: Rx de tórax", "examen: RM de rodilla", "examen: EKG", "examen: Neutrófilos",
        "examen: FSH", "examen: LH", "examen: pCO2"}},
      {"LDH de 700, PTH de 85, VCM de 68, HER2 negativo, pH de 7,12.",
       {"examen: LDH", "examen: PTH", "examen: VCM", "examen: HER2", "examen: pH"}},
      {"El pH del agua.", {}},
      {"Se solicita urotac, dúplex venoso, panel viral y minimental.",
       {"examen: urotac", "examen: dúplex venoso", "examen: panel viral", "examen: minimental"}},
      {"Especuloscopia con leucorrea.", {"examen: Especuloscopia", "enfermedad: leucorrea"}},
      // an exam with its projections, its sample and the time the sample is collected over
      {"Radiografía de tórax PA y lateral; radiografía de columna lumbar anteroposterior y "
       "oblicuas. Consolidación basal lateral.",
       {"examen: Radiografía de tórax PA y lateral",
        "examen: radiografía de columna lumbar anteroposterior y oblicuas",
        "enfermedad: Consolidación basal"}},
      {"Mamografía craneocaudal y oblicua mediolateral.",
       {"examen: Mamografía craneocaudal y oblicua mediolateral"}},
      {"Radiografía de abdomen simple de pie y acostado; radiografía de pie derecho AP y "
       "lateral.",
       {"examen: Radiografía de abdomen simple de pie y acostado",
        "examen: radiografía de pie derecho AP y lateral"}},
      {"Electrolitos séricos, gases arteriales normales y hemocultivos positivos.",
       {"examen: Electrolitos séricos", "examen: gases arteriales", "examen: hemocultivos"}},
      {"Creatinina en orina de 24 horas y sodio en orina.",
       {"examen: Creatinina en orina de 24 horas", "examen: sodio en orina"}},
      // a test's head with what it measures or takes, and the quotient of two analytes
      {"Depuración de creatinina, curva de insulina y prueba rápida de VIH negativa.",
       {"examen: Depuración de creatinina", "examen: curva de insulina",
        "examen: prueba rápida de VIH"}},
      // what a test seeks, named with the sample it is sought in
      {"Prueba de drogas en orina positiva; cultivo de hongos en esputo y glucosa en sangre.",
       {"examen: Prueba de drogas en orina", "examen: cultivo de hongos en esputo",
        "examen: glucosa en sangre"}},
      {"Cultivo de orina, tinción de Gram de esputo y carga viral de VIH.",
       {"examen: Cultivo de orina", "examen: tinción de Gram de esputo",
        "examen: carga viral de VIH"}},
      {"Relación albúmina/creatinina en orina de 120 y BUN/creatinina de 25.",
       {"examen: Relación albúmina/creatinina en orina", "examen: BUN/creatinina"}},
      {"Extendido de sangre periférica; glucosa en líquido pleural y cultivo de líquido "
       "sinovial.",
       {"examen: Extendido de sangre periférica", "examen: glucosa en líquido pleural",
        "examen: cultivo de líquido sinovial"}},
      {"PCR de 45 y PCR de SARS-CoV-2 positiva; antígeno de influenza y serología de dengue "
       "IgM.",
       {"examen: PCR", "examen: PCR de SARS-CoV-2", "examen: antígeno de influenza",
        "examen: serología de dengue IgM"}},
      {"Relación BUN creatinina elevada y perfil de hierro. La relación padre hijo.",
       {"examen: Relación BUN creatinina", "examen: perfil de hierro"}},
      // a test of what it looks for
      {"Curva de embarazo y cultivo de tuberculosis.",
       {"examen: Curva de embarazo", "examen: cultivo de tuberculosis"}},
      {"La prueba de fuego, el cultivo de café, la relación costo/beneficio y la carga de "
       "trabajo.",
       {}},
      // a device where the text places, changes or removes it, with what completes its name
      {"Se deja tubo de tórax. Se coloca sonda de Foley y catéter de hemodiálisis yugular "
       "derecho.",
       {"procedimiento: tubo de tórax", "procedimiento: sonda de Foley",
        "procedimiento: catéter de hemodiálisis yugular derecho"}},
      {"Se inserta dispositivo intrauterino y se retira catéter venoso periférico; retiro de "
       "línea arterial radial izquierda.",
       {"procedimiento: dispositivo intrauterino", "procedimiento: catéter venoso periférico",
        "procedimiento: línea arterial radial izquierda"}},
      {"Se cambia la línea telefónica, se deja el tubo de ensayo y se retira el dispositivo "
       "móvil.",
       {}},
      {"Se coloca prótesis de cadera derecha. Portador de prótesis de cadera; se retira el "
       "implante del contrato.",
       {"procedimiento: prótesis de cadera derecha", "anatomia: cadera"}},
      // respiratory support, bleeding control and restraint at the bedside by their names
      {"En CPAP nasal; ventilación con presión positiva y técnica INSURE. Masaje uterino "
       "bimanual y taponamiento nasal anterior. Contención mecánica.",
       {"procedimiento: CPAP nasal", "procedimiento: ventilación con presión positiva",
        "procedimiento: técnica INSURE", "procedimiento: Masaje uterino bimanual",
        "procedimiento: taponamiento nasal anterior", "procedimiento: Contención mecánica"}},
      {"La contención del gasto público; un masaje en el spa y la ventilación del salón.", {}},
      // the bedside exams of each specialty by their names
      {"Rinoscopia y acumetría; tacto vaginal, altura uterina de 32 cm y cervicometría; prueba "
       "dedo-nariz y diadococinesia.",
       {"examen: Rinoscopia", "examen: acumetría", "examen: tacto vaginal",
        "examen: altura uterina", "examen: cervicometría", "examen: prueba dedo-nariz",
        "examen: diadococinesia"}},
      {"El cajón de la mesa y la marcha del equipo; el reflejo del agua.", {}},
      // a procedure named by its head with the disease or the part it is done on
      {"Drenaje percutáneo de absceso hepático y biopsia excisional de ganglio cervical "
       "izquierdo.",
       {"procedimiento: Drenaje percutáneo de absceso hepático",
        "procedimiento: biopsia excisional de ganglio cervical izquierdo"}},
      {"Resección de tumor de colon sigmoide por laparoscopia y reducción de fractura de radio "
       "distal.",
       {"procedimiento: Resección de tumor de colon sigmoide por laparoscopia",
        "procedimiento: reducción de fractura de radio distal"}},
      {"Se realiza sutura de la herida; la reparación del techo y la liberación de los rehenes.",
       {"procedimiento: sutura"}},
      {"Exploración de tórax sin hallazgos.", {"anatomia: tórax"}},
      {"Herniorrafia inguinal izquierda con técnica de Lichtenstein.",
       {"procedimiento: Herniorrafia inguinal izquierda con técnica de Lichtenstein"}},
      {"Revisión uterina y bloqueo subaracnoideo.",
       {"procedimiento: Revisión uterina", "procedimiento: bloqueo subaracnoideo"}},
      // a procedure with the exam that guides it and its approach; an exam with its contrast
      {"Drenaje percutáneo de absceso hepático guiado por ecografía y colecistectomía por vía "
       "laparoscópica.",
       {"procedimiento: Drenaje percutáneo de absceso hepático guiado por ecografía",
        "procedimiento: colecistectomía por vía laparoscópica"}},
      {"Tomografía de abdomen con y sin contraste; ecografía con hallazgos normales.",
       {"examen: Tomografía de abdomen con y sin contraste", "examen: ecografía"}},
      // an exam with a body part the anatomy phrases name; a procedure's approach said alone
      {"Ecografía de ganglio cervical y apendicectomía abierta.",
       {"examen: Ecografía de ganglio cervical", "procedimiento: apendicectomía abierta"}},
      // an antibody with what it is against; a recording without the time it runs over
      {"Anticuerpos anti-transglutaminasa tisular IgA positivos y Holter de 24 horas.",
       {"examen: Anticuerpos anti-transglutaminasa tisular IgA", "examen: Holter"}},
      // an infection is its test only where the test is asked for or reported negative
      {"Paciente con VIH en tratamiento.", {"enfermedad: VIH"}},
      {"Se solicitan VDRL y VIH.", {"examen: VDRL", "examen: VIH"}},
      {"VIH y hepatitis C negativos.", {"examen: VIH", "examen: hepatitis C"}},
      {"Paciente con VIH y tuberculosis con cultivos negativos.",
       {"enfermedad: VIH", "enfermedad: tuberculosis"}},
      {"VIH no reactivo.", {"examen: VIH"}},
      // the respiratory viruses a rapid panel reports by type, the diseases they cause
      {"Neumonía; Influenza A y B negativas, COVID-19 negativo.",
       {"enfermedad: Neumonía", "examen: Influenza A", "examen: COVID-19"}},
      {"Cuadro de influenza; infección por COVID-19; se solicita COVID-19.",
       {"enfermedad: influenza", "enfermedad: infección por COVID-19", "examen: COVID-19"}},
      {"Paciente con hepatitis B crónica.", {"enfermedad: hepatitis B crónica"}},
      {"Se solicita serología para hepatitis B y PCR para dengue.",
       {"examen: serología para hepatitis B", "examen: PCR para dengue"}},
      {"Prueba de ureasa para Helicobacter pylori.",
       {"examen: Prueba de ureasa para Helicobacter pylori"}},
      {"Ecografía para descartar apendicitis.", {"examen: Ecografía", "enfermedad: apendicitis"}},
      // a medicine that is also a lab value is the value where it is asked for
      {"Se solicita vitamina B12.", {"examen: vitamina B12"}},
      {"Se inicia vitamina B12 1000 mcg.", {"medicamento: vitamina B12"}},
      {"Fracción de eyección del 35 %.", {"examen: Fracción de eyección"}},
      {"Pruebas de función pulmonar normales.", {"examen: Pruebas de función pulmonar"}},
      // plurals as their singulars
      {"Hemocultivos negativos, glucometrías en metas, adenopatías cervicales, bronquiectasias.",
       {"examen: Hemocultivos", "examen: glucometrías", "enfermedad: adenopatías cervicales",
        "enfermedad: bronquiectasias"}},
      {"Hemocultivo negativo, glucometría de 120, adenopatía cervical, bronquiectasia.",
       {"examen: Hemocultivo", "examen: glucometría", "enfermedad: adenopatía cervical",
        "enfermedad: bronquiectasia"}},
      {"Dos gotas cada 8 horas.", {}},
      {"Biopsias compatibles con colitis; cesáreas previas: dos. Retiro de suturas.",
       {"procedimiento: Biopsias", "enfermedad: colitis", "procedimiento: cesáreas"}},
      // the sample an exam is measured in; a part after "en" is where a finding is
      {"Citometría de flujo en sangre periférica y recuento de polimorfonucleares de 420.",
       {"examen: Citometría de flujo en sangre periférica",
        "examen: recuento de polimorfonucleares"}},
      {"Disminución de la agudeza visual en ojo izquierdo.",
       {"examen: agudeza visual", "anatomia: ojo izquierdo"}},
      // an injury takes in the part it hits, not the side
      {"Radiografía con fractura de clavícula izquierda.",
       {"examen: Radiografía", "enfermedad: fractura de clavícula"}},
      {"Fractura de la meseta tibial derecha y esguince de tobillo.",
       {"enfermedad: Fractura de la meseta tibial", "enfermedad: esguince de tobillo"}},
      {"Fractura desplazada.", {"enfermedad: Fractura"}},
      // any disease takes the part it hits with its qualifiers; one whose name has its site
      // already takes no second one
      {"Fractura diafisaria de fémur derecho, trombosis de vena porta y angioedema de labios.",
       {"enfermedad: Fractura diafisaria de fémur", "enfermedad: trombosis de vena porta",
        "enfermedad: angioedema de labios"}},
      {"Trombosis venosa profunda de miembro inferior izquierdo.",
       {"enfermedad: Trombosis venosa profunda", "anatomia: miembro inferior izquierdo"}},
      // a symptom with the adjective of its site
      {"Dolor facial, congestión nasal y flujo vaginal.",
       {"enfermedad: Dolor facial", "enfermedad: congestión nasal", "enfermedad: flujo vaginal"}},
      {"Dolor izquierdo al caminar.", {}},
      // a symptom with what triggers it, its moment, its character or what it brings, and a
      // felt one with the part where it is felt, without the side
      {"Disnea de esfuerzo, tos seca nocturna y diarrea con sangre.",
       {"enfermedad: Disnea de esfuerzo", "enfermedad: tos seca nocturna",
        "enfermedad: diarrea con sangre"}},
      {"Parestesias nocturnas, dolor en reposo y edema de manos.",
       {"enfermedad: Parestesias nocturnas", "enfermedad: dolor en reposo",
        "enfermedad: edema de manos"}},
      {"Dolor de la rodilla derecha.", {"enfermedad: Dolor de la rodilla"}},
      {"Opresión torácica, pesadez de piernas y calambres nocturnos.",
       {"enfermedad: Opresión torácica", "enfermedad: pesadez de piernas",
        "enfermedad: calambres nocturnos"}},
      {"La opresión del pueblo y la pesadez del trámite.", {}},
      // a lesion seen at its site, also by an adjective with a prefix (pre-pilórica)
      {"Perforación de úlcera prepilórica, úlcera de pierna derecha y nódulo pulmonar.",
       {"enfermedad: úlcera prepilórica", "enfermedad: úlcera de pierna",
        "enfermedad: nódulo pulmonar"}},
      {"Edema palpebral matutino.", {"enfermedad: Edema palpebral"}},
      {"Estertores tipo velcro y dolor tipo cólico; diabetes tipo 2.",
       {"enfermedad: Estertores tipo velcro", "enfermedad: dolor tipo cólico",
        "enfermedad: diabetes tipo 2"}},
      {"Tos y fiebre; la ropa seca, el dolor de la familia.", {}},
      // a finding no list names, known by its ending; the words of the dictionary that end
      // so are none
      {"Gingivorragia, linfocitosis, hipoalbuminemia y esteatohepatitis no alcohólica.",
       {"enfermedad: Gingivorragia", "enfermedad: linfocitosis", "enfermedad: hipoalbuminemia",
        "enfermedad: esteatohepatitis no alcohólica"}},
      {"Bradicinesia, disgeusia e hiporexia; linfedema.",
       {"enfermedad: Bradicinesia", "enfermedad: disgeusia", "enfermedad: hiporexia",
        "enfermedad: linfedema"}},
      {"Por injuria y con nostalgia, la academia tomó cinco dosis; la litis de Nuria.", {}},
      {"La telefonía y la fotocopia de la sinfonía; videolaringoscopia.",
       {"procedimiento: videolaringoscopia"}},
      // a procedure or an exam no list names, known by its ending; the dictionary's words so
      // ending are none
      {"Se realizó turbinoplastia, artrocentesis de rodilla derecha y pleurodesis; "
       "linfogammagrafía.",
       {"procedimiento: turbinoplastia", "procedimiento: artrocentesis de rodilla derecha",
        "procedimiento: pleurodesis", "examen: linfogammagrafía"}},
      {"La geometría, el programa y la anatomía del poema; la bibliografía y la dicotomía.", {}},
      {"Se solicita angiotac de tórax y colangiorresonancia. El tictac del reloj.",
       {"examen: angiotac de tórax", "examen: colangiorresonancia"}},
      // a tumour with the organ it grows in, without the side
      {"Adenocarcinoma de colon sigmoide y carcinoma ductal infiltrante de mama izquierda.",
       {"enfermedad: Adenocarcinoma de colon sigmoide",
        "enfermedad: carcinoma ductal infiltrante de mama"}},
      {"Espondiloartritis axial y linfoma no Hodgkin.",
       {"enfermedad: Espondiloartritis axial", "enfermedad: linfoma no Hodgkin"}},
      // manoeuvres and tests named after a person
      {"Maniobra de Dix-Hallpike positiva; se realiza maniobra de Epley.",
       {"examen: Maniobra de Dix-Hallpike", "examen: maniobra de Epley"}},
      {"Prueba de Romberg negativa. Prueba de esfuerzo pendiente.",
       {"examen: Prueba de Romberg", "examen: Prueba de esfuerzo"}},
      // the other name a diagnosis code gives in brackets
      {"Diagnóstico: crup moderado.", {"enfermedad: crup"}},
      // symptoms, findings and short diagnoses; the head of several classification names
      {"Proteinuria en el uroanálisis y neuralgia.",
       {"enfermedad: Proteinuria", "examen: uroanálisis", "enfermedad: neuralgia"}},
      {"Náuseas y vómito, pico febril de 39, eritema en el tronco, agitación psicomotora, "
       "hiperkalemia.",
       {"enfermedad: Náuseas", "enfermedad: vómito", "enfermedad: pico febril",
        "enfermedad: eritema", "enfermedad: agitación psicomotora", "enfermedad: hiperkalemia"}},
      {"Diabetes tipo 2 e hipertensión.",
       {"enfermedad: Diabetes tipo 2", "enfermedad: hipertensión"}},
      {"Hipertensión arterial y diabetes mellitus tipo 2.",
       {"enfermedad: Hipertensión arterial", "enfermedad: diabetes mellitus tipo 2"}},
      // calcium with a dose is given; with a value or a concentration it is measured
      {"Calcio 600 mg al día.", {"medicamento: Calcio"}},
      {"Potasio 20 mEq por vía oral.", {"medicamento: Potasio"}},
      {"Calcio de 9,5.", {"examen: Calcio"}},
      {"Calcio 9,5 mg/dL.", {"examen: Calcio"}},
      // whole terms, not their head words
      {"Enfermedad desmielinizante, neumonía intersticial.",
       {"enfermedad: Enfermedad desmielinizante", "enfermedad: neumonía intersticial"}},
      {"Se solicita tomografía de tórax de alta resolución.",
       {"examen: tomografía de tórax de alta resolución"}},
      {"Insulina cristalina 4 unidades.", {"medicamento: Insulina cristalina"}},
      // the qualifiers that complete a listed name; intensity is no part of it
      {"Otitis media aguda derecha.", {"enfermedad: Otitis media aguda"}},
      {"Litiasis ureteral distal y escotoma arciforme superior.",
       {"enfermedad: Litiasis ureteral", "enfermedad: escotoma arciforme"}},
      {"Convulsión tónico-clónica generalizada de 2 minutos.",
       {"enfermedad: Convulsión tónico-clónica generalizada"}},
      {"Cefalea intensa.", {"enfermedad: Cefalea"}},
      {"Lumbalgia mecánica.", {"enfermedad: Lumbalgia mecánica"}},
      {"Fibrilación auricular permanente y delirium hiperactivo.",
       {"enfermedad: Fibrilación auricular permanente", "enfermedad: delirium hiperactivo"}},
      {"Apendicectomía laparoscópica.", {"procedimiento: Apendicectomía laparoscópica"}},
      // an adjective agreeing with an exam's or procedure's head; what the report says is none
      {"Audiometría tonal, paracentesis evacuatoria y psicoterapia cognitivo conductual.",
       {"examen: Audiometría tonal", "procedimiento: paracentesis evacuatoria",
        "procedimiento: psicoterapia cognitivo conductual"}},
      // a procedure's material and approach; what it found or how it went is none
      // a fixation completes a reduction; after another procedure it is one apart
      {"Reducción abierta con fijación; lavado quirúrgico y desbridamiento con fijación externa.",
       {"procedimiento: Reducción abierta con fijación", "procedimiento: lavado quirúrgico",
        "procedimiento: desbridamiento"}},
      {"Herniorrafia inguinal con malla; colecistectomía vía laparoscópica y apendicectomía por "
       "laparoscopia.",
       {"procedimiento: Herniorrafia inguinal con malla",
        "procedimiento: colecistectomía vía laparoscópica",
        "procedimiento: apendicectomía por laparoscopia"}},
      {"Tomografía de abdomen con contraste y cesárea segmentaria; glucometría diaria.",
       {"examen: Tomografía de abdomen con contraste", "procedimiento: cesárea segmentaria",
        "examen: glucometría"}},
      {"Se hace rafia con parche de epiplón.", {"procedimiento: rafia con parche de epiplón"}},
      // the instrument or energy it is done with, after con or por; a reason after por is none
      {"Biopsia por sacabocado, conización con láser y cauterización por radiofrecuencia.",
       {"procedimiento: Biopsia por sacabocado", "procedimiento: conización con láser",
        "procedimiento: cauterización por radiofrecuencia"}},
      // a biopsy completes the endoscopy that takes it, and no other procedure
      {"Colonoscopia con biopsia, laringoscopia directa con biopsia y cesárea con biopsia de "
       "placenta.",
       {"procedimiento: Colonoscopia con biopsia",
        "procedimiento: laringoscopia directa con biopsia", "procedimiento: cesárea",
        "procedimiento: biopsia de placenta"}},
      {"Biopsia por sospecha de melanoma; cesárea por la tarde.",
       {"procedimiento: Biopsia", "enfermedad: melanoma", "procedimiento: cesárea"}},
      {"Apendicectomía con éxito. Cesárea por sufrimiento fetal.",
       {"procedimiento: Apendicectomía", "procedimiento: Cesárea"}},
      {"Espirometría normal y ecografía inicial; biopsia sugestiva de linfoma.",
       {"examen: Espirometría", "examen: ecografía", "procedimiento: biopsia",
        "enfermedad: linfoma"}},
      {"Catarata nuclear, nistagmo torsional y neumonía aspirativa.",
       {"enfermedad: Catarata nuclear", "enfermedad: nistagmo torsional",
        "enfermedad: neumonía aspirativa"}},
      {"Baciloscopia seriada y ventilación mecánica invasiva.",
       {"examen: Baciloscopia seriada", "procedimiento: ventilación mecánica invasiva"}},
      {"Baciloscopia seriada de esputo y urocultivo de orina.",
       {"examen: Baciloscopia seriada de esputo", "examen: urocultivo de orina"}},
      // a type number completes a diagnosis; a cause after "secundaria a" is a term of its own
      {"Trastorno afectivo bipolar tipo I.", {"enfermedad: Trastorno afectivo bipolar tipo I"}},
      {"Enfermedad renal crónica terminal secundaria a glomerulonefritis.",
       {"enfermedad: Enfermedad renal crónica terminal", "enfermedad: glomerulonefritis"}},
      // the parts an exam lists, closed by "y"; a part after a comma alone is no part of it
      {"TAC de tórax, abdomen y pelvis sin lesiones.", {"examen: TAC de tórax, abdomen y pelvis"}},
      {"Ecografía de abdomen y pelvis.", {"examen: Ecografía de abdomen y pelvis"}},
      {"Radiografía de tórax, abdomen blando.",
       {"examen: Radiografía de tórax", "anatomia: abdomen"}},
      // diseases and signs named after a person
      // a syndrome named by a common noun, with a term and the qualifiers after it
      {"Síndrome de caídas y síndrome de abstinencia alcohólica; síndrome de Down.",
       {"enfermedad: Síndrome de caídas", "enfermedad: síndrome de abstinencia alcohólica",
        "enfermedad: síndrome de Down"}},
      {"Diagnóstico: enfermedad de Graves. Signo de Murphy en la historia.",
       {"enfermedad: enfermedad de Graves", "enfermedad: Signo de Murphy"}},
      // a manoeuvre or sign named after a person is an exam where the note gives its result
      {"Signo de Murphy positivo. Tinel y Phalen positivos. Lasègue negativo a 40 grados.",
       {"examen: Signo de Murphy", "examen: Tinel", "examen: Phalen", "examen: Lasègue"}},
      {"Lumbalgia; remitido por el doctor Phalen.", {"enfermedad: Lumbalgia"}},
      // a lab abbreviation with its value or result, and a scale by its abbreviation
      {"Gases arteriales con PaCO2 de 68; PSAP 60 mmHg, DLCO disminuida, HLA-B27 positivo.",
       {"examen: Gases arteriales", "examen: PaCO2", "examen: PSAP", "examen: DLCO",
        "examen: HLA-B27"}},
      {"Escala CAM positiva y escala PHQ-9 de 18.", {"examen: Escala CAM", "examen: escala PHQ-9"}},
      // a dose by weight or body surface is no measured value; a salt-free name is the drug
      {"Se administra metotrexato 50 mg/m2 intramuscular.", {"medicamento: metotrexato"}},
      {"Se formula tiotropio 18 mcg inhalado.", {"medicamento: tiotropio"}},
      {"Resonancia magnética cerebral simple.", {"examen: Resonancia magnética cerebral simple"}},
      {"Tomografía de abdomen contrastada.", {"examen: Tomografía de abdomen contrastada"}},
      {"Ecografía de rodilla derecha.", {"examen: Ecografía de rodilla derecha"}},
      {"Dolor en la rodilla derecha y ecografía.",
       {"anatomia: rodilla derecha", "examen: ecografía"}},
      {"Conjuntivitis bacteriana bilateral.", {"enfermedad: Conjuntivitis bacteriana"}},
      // an adjective in -ico names the kind of disease; one of its state does not
      {"Colecistitis aguda litiásica y nefritis lúpica.",
       {"enfermedad: Colecistitis aguda litiásica", "enfermedad: nefritis lúpica"}},
      {"Hiponatremia sintomática.", {"enfermedad: Hiponatremia"}},
      {"Hepatitis no viral. Pancreatitis no alcohólica. Artritis reumatoide no activa.",
       {"enfermedad: Hepatitis no viral", "enfermedad: Pancreatitis no alcohólica",
        "enfermedad: Artritis reumatoide"}},
      {"Neumonía no clínica.", {"enfermedad: Neumonía"}},
      // an adjective that agrees with the head and tells the kind, by its ending; not one of
      // the patient's course, nor one of another gender, nor how a symptom is felt
      {"Peritonitis bacteriana espontánea, exantema maculopapular y gastritis erosiva.",
       {"enfermedad: Peritonitis bacteriana espontánea", "enfermedad: exantema maculopapular",
        "enfermedad: gastritis erosiva"}},
      {"Anemia ferropénica por sangrado uterino anormal.",
       {"enfermedad: Anemia ferropénica", "enfermedad: sangrado uterino anormal"}},
      {"Artritis reumatoide activa, disnea progresiva y dolor torácico opresivo.",
       {"enfermedad: Artritis reumatoide", "enfermedad: disnea", "enfermedad: dolor torácico"}},
      {"Ideación suicida pasiva y estridor inspiratorio.",
       {"enfermedad: Ideación suicida", "enfermedad: estridor"}},
      // the grade a classified name gives is part of it; the state of control is not
      {"Asma no controlada y episodio depresivo moderado.",
       {"enfermedad: Asma", "enfermedad: episodio depresivo moderado"}},
      // a Latin second word, and the cause or companion a classified name joins after por, con
      // or sin; another disease so joined is a term of its own
      {"Delirium tremens, miastenia gravis y acantosis nigricans.",
       {"enfermedad: Delirium tremens", "enfermedad: miastenia gravis",
        "enfermedad: acantosis nigricans"}},
      {"Neumonía por aspiración, migraña sin aura y otitis media con efusión.",
       {"enfermedad: Neumonía por aspiración", "enfermedad: migraña sin aura",
        "enfermedad: otitis media con efusión"}},
      {"Neumonía por contacto con enfermos; cirrosis hepática por esteatohepatitis.",
       {"enfermedad: Neumonía", "enfermedad: cirrosis hepática", "enfermedad: esteatohepatitis"}},
      // a long name is found whole before the shorter one it begins with
      {"Trastorno por déficit de atención e hiperactividad de presentación combinada.",
       {"enfermedad: Trastorno por déficit de atención e hiperactividad"}},
      {"Trastorno por déficit de atención.", {"enfermedad: Trastorno por déficit de atención"}},
      // the moment of a disease's course is part of the diagnosis
      {"Ingresa por exacerbación de EPOC y descompensación de cirrosis hepática.",
       {"enfermedad: exacerbación de EPOC", "enfermedad: descompensación de cirrosis hepática"}},
      {"Exacerbación de los síntomas con el frío.", {}},
      {"Albúmina de 2,1 y se repone albúmina 25 g.", {"examen: Albúmina", "medicamento: albúmina"}},
      // the level of a medicine named as measured
      {"Niveles de ácido valproico bajos; digoxina sérica de 2,1. Se formula ácido valproico "
       "500 mg.",
       {"examen: ácido valproico", "examen: digoxina sérica", "medicamento: ácido valproico"}},
      {"Niveles séricos de vancomicina en rango; se continúa vancomicina 1 g cada 12 horas.",
       {"examen: vancomicina", "medicamento: vancomicina"}},
      {"Se administra albúmina humana 1,5 g/kg IV.", {"medicamento: albúmina humana"}},
      // the way a medicine is given is no procedure of its own
      {"Nebulizaciones con bromuro de ipratropio y nebulización.",
       {"medicamento: bromuro de ipratropio", "procedimiento: nebulización"}},
      // a medicine with its salt, its preparation or its release; not its dose, its route nor
      // a form said apart
      {"Diclofenaco sódico 75 mg IM, metoprolol succinato 50 mg y salbutamol sulfato.",
       {"medicamento: Diclofenaco sódico", "medicamento: metoprolol succinato",
        "medicamento: salbutamol sulfato"}},
      {"Insulina NPH 10 UI, Glucophage XR 750 mg y Tegretol retard.",
       {"medicamento: Insulina NPH", "medicamento: Glucophage XR", "medicamento: Tegretol retard"}},
      {"Metilfenidato de liberación prolongada 18 mg; timolol oftálmico en OD.",
       {"medicamento: Metilfenidato", "medicamento: timolol"}},
      {"Inmunoglobulina humana 2 g/kg IV. Inmunoglobulina E de 400.",
       {"medicamento: Inmunoglobulina humana", "examen: Inmunoglobulina E"}},
      {"Calprotectina fecal de 850. Escala de Barthel de 60.",
       {"examen: Calprotectina fecal", "examen: Escala de Barthel"}},
      {"Albúmina sérica de 1,9. Cavitación apical derecha.",
       {"examen: Albúmina sérica", "enfermedad: Cavitación apical"}},
      {"Radiografía de tórax con consolidación.",
       {"examen: Radiografía de tórax", "enfermedad: consolidación"}},
      {"Hierro sacarato 200 mg.", {"medicamento: Hierro sacarato"}},
      {"Depresión del segmento ST en V5 y V6.", {"enfermedad: Depresión del segmento ST"}},
      {"Antecedente de depresión.", {"enfermedad: depresión"}},
      // the split drug name once joined
      {"Levotiroxina 50 µg.", {"medicamento: Levotiroxina"}},
      // symptoms and signs of each system, of one word or in a clinical construction
      {"Tenesmo, urgencia defecatoria y asterixis; alopecia e hipocratismo digital.",
       {"enfermedad: Tenesmo", "enfermedad: urgencia defecatoria", "enfermedad: asterixis",
        "enfermedad: alopecia", "enfermedad: hipocratismo digital"}},
      {"Crisis de llanto, irritabilidad, bajo apetito e inatención; patrón restrictivo.",
       {"enfermedad: Crisis de llanto", "enfermedad: irritabilidad", "enfermedad: bajo apetito",
        "enfermedad: inatención", "enfermedad: patrón restrictivo"}},
      // a symptom named by an everyday word, listed among findings
      {"Astenia, palidez mucocutánea y pica. Somnolencia y confusión.",
       {"enfermedad: Astenia", "enfermedad: palidez mucocutánea", "enfermedad: pica",
        "enfermedad: Somnolencia", "enfermedad: confusión"}},
      {"Irritabilidad, aislamiento y tristeza; llanto e insomnio.",
       {"enfermedad: Irritabilidad", "enfermedad: aislamiento", "enfermedad: tristeza",
        "enfermedad: llanto", "enfermedad: insomnio"}},
      // a finding named with its site takes no second site, which says where in it; a kind
      // is no site
      {"Dolor abdominal epigástrico. Trombosis venosa profunda femoropoplítea izquierda.",
       {"enfermedad: Dolor abdominal", "enfermedad: Trombosis venosa profunda"}},
      {"Edema y equimosis maleolar lateral; hernia inguinal indirecta.",
       {"enfermedad: Edema", "enfermedad: equimosis maleolar",
        "enfermedad: hernia inguinal indirecta"}},
      {"Equimosis de muslo derecho.", {"enfermedad: Equimosis de muslo"}},
      {"Sin aneurismas coronarios; frotis con esquistocitos y dacriocitos.",
       {"enfermedad: aneurismas coronarios", "enfermedad: esquistocitos",
        "enfermedad: dacriocitos"}},
      // a lesion described by its colour, shape, surface, consistency or arrangement; not its
      // pain, and not a lesion word that names a body part or an everyday thing
      {"Máculas hipercrómicas en tronco, placa eritematosa y descamativa en codo derecho.",
       {"enfermedad: Máculas hipercrómicas", "enfermedad: placa eritematosa y descamativa",
        "anatomia: codo derecho"}},
      {"Vesículas agrupadas, costras melicéricas y lesiones ulceradas en pierna.",
       {"enfermedad: Vesículas agrupadas", "enfermedad: costras melicéricas",
        "enfermedad: lesiones ulceradas", "anatomia: pierna"}},
      {"Otitis media aguda; masa dura, pétrea; adenopatías cervicales móviles y dolorosas.",
       {"enfermedad: Otitis media aguda", "enfermedad: masa dura",
        "enfermedad: adenopatías cervicales móviles"}},
      {"Úlceras por presión en sacro. Colecistitis con vesícula edematosa.",
       {"enfermedad: Úlceras por presión", "anatomia: sacro", "enfermedad: Colecistitis"}},
      {"Pápulas eritematosas pruriginosas; úlcera gástrica sangrante; rinorrea purulenta.",
       {"enfermedad: Pápulas eritematosas", "enfermedad: úlcera gástrica", "enfermedad: rinorrea"}},
      // a bare mass is a head, as lesiones is; its site or its description makes it a finding
      {"Se palpa masa en flanco derecho y masa inguinal; la masa del pan.",
       {"anatomia: flanco derecho", "enfermedad: masa inguinal"}},
      {"Vesícula biliar distendida. Lesión renal aguda.",
       {"anatomia: Vesícula biliar", "enfermedad: Lesión renal aguda"}},
      // a disease with the person it is named after, the germ that causes it and a tumour
      // with the cells it is made of, each before its organ
      {"Tiroiditis de Hashimoto, fenómeno de Raynaud y tumor de Wilms.",
       {"enfermedad: Tiroiditis de Hashimoto", "enfermedad: fenómeno de Raynaud",
        "enfermedad: tumor de Wilms"}},
      {"Púrpura de Henoch-Schönlein, púrpura trombocitopénica inmune y corea de Sydenham; "
       "carcinoma urotelial de alto grado.",
       {"enfermedad: Púrpura de Henoch-Schönlein", "enfermedad: púrpura trombocitopénica inmune",
        "enfermedad: corea de Sydenham", "enfermedad: carcinoma urotelial de alto grado"}},
      {"Malformación de Arnold-Chiari; prolapso de la válvula mitral.",
       {"enfermedad: Malformación de Arnold-Chiari", "enfermedad: prolapso de la válvula mitral"}},
      {"Malformación de Arnold-Chiari tipo I; carcinoma de mama metastásico; fractura de fémur "
       "derecho.",
       {"enfermedad: Malformación de Arnold-Chiari tipo I",
        "enfermedad: carcinoma de mama metastásico", "enfermedad: fractura de fémur"}},
      // an influenza virus with its type and subtype
      {"Neumonía por influenza A H1N1; bronquiolitis por virus de la influenza B; infección por "
       "influenza.",
       {"enfermedad: Neumonía por influenza A H1N1",
        "enfermedad: bronquiolitis por virus de la influenza B",
        "enfermedad: infección por influenza"}},
      {"Neumonía por Streptococcus pneumoniae; bacteriemia por Staphylococcus aureus.",
       {"enfermedad: Neumonía por Streptococcus pneumoniae",
        "enfermedad: bacteriemia por Staphylococcus aureus"}},
      {"Diarrea por rotavirus, neumonía por Mycoplasma y hepatitis crónica por virus C.",
       {"enfermedad: Diarrea por rotavirus", "enfermedad: neumonía por Mycoplasma",
        "enfermedad: hepatitis crónica por virus C"}},
      {"Bacteriemia por Staphylococcus aureus resistente a meticilina; neumonía por Klebsiella "
       "pneumoniae productora de BLEE.",
       {"enfermedad: Bacteriemia por Staphylococcus aureus resistente a meticilina",
        "enfermedad: neumonía por Klebsiella pneumoniae productora de BLEE"}},
      {"Hepatitis por virus C crónica activa; bronquiolitis por virus sincitial respiratorio "
       "severa.",
       {"enfermedad: Hepatitis por virus C crónica",
        "enfermedad: bronquiolitis por virus sincitial respiratorio"}},
      {"Infección urinaria por E. coli, cervicitis por Chlamydia, encefalitis por herpes simple y "
       "colitis por Clostridioides difficile.",
       {"enfermedad: Infección urinaria por E. coli", "enfermedad: cervicitis por Chlamydia",
        "enfermedad: encefalitis por herpes simple",
        "enfermedad: colitis por Clostridioides difficile"}},
      {"Neumonía asociada a ventilación mecánica; absceso hepático amebiano.",
       {"enfermedad: Neumonía asociada a ventilación mecánica",
        "enfermedad: absceso hepático amebiano"}},
      {"Infección por virus del papiloma humano en cuello uterino e infección por SARS-CoV-2.",
       {"enfermedad: Infección por virus del papiloma humano", "anatomia: cuello uterino",
        "enfermedad: infección por SARS-CoV-2"}},
      {"Carcinoma de células escamosas de pulmón derecho; linfoma difuso de células B grandes.",
       {"enfermedad: Carcinoma de células escamosas de pulmón",
        "enfermedad: linfoma difuso de células B grandes"}},
      // a symptom in everyday words where the history opens it, and those listed after it
      {"Consulta por cansancio y debilidad. Cuadro de dos semanas de decaimiento, hormigueo "
       "y caída del cabello.",
       {"enfermedad: cansancio", "enfermedad: debilidad", "enfermedad: decaimiento",
        "enfermedad: hormigueo", "enfermedad: caída del cabello"}},
      {"Hipotiroidismo. Refiere olvidos, intolerancia al frío y aumento de peso; niega caídas.",
       {"enfermedad: Hipotiroidismo", "enfermedad: olvidos", "enfermedad: intolerancia al frío",
        "enfermedad: aumento de peso", "enfermedad: caídas"}},
      // a sign named by a common noun, with its result, is looked for in the examination
      {"Signo de Chvostek y signo de Trousseau positivos.",
       {"examen: Signo de Chvostek", "examen: signo de Trousseau"}},
      {"Signo del pliegue positivo, signo de la tecla negativo y signo del psoas positivo.",
       {"examen: Signo del pliegue", "examen: signo de la tecla", "examen: signo del psoas"}},
      // the findings of each specialty's exam by their names
      {"Hiperemia conjuntival, hipopión y exudados algodonosos con hemorragias en llama.",
       {"enfermedad: Hiperemia conjuntival", "enfermedad: hipopión",
        "enfermedad: exudados algodonosos", "enfermedad: hemorragias en llama"}},
      {"Pinguécula y ambliopía; acúfeno, desviación septal y pólipos nasales; bruxismo.",
       {"enfermedad: Pinguécula", "enfermedad: ambliopía", "enfermedad: acúfeno",
        "enfermedad: desviación septal", "enfermedad: pólipos nasales", "enfermedad: bruxismo"}},
      {"Trismo, lengua saburral y enantema; marcha en estepaje, espasticidad y alodinia.",
       {"enfermedad: Trismo", "enfermedad: lengua saburral", "enfermedad: enantema",
        "enfermedad: marcha en estepaje", "enfermedad: espasticidad", "enfermedad: alodinia"}},
      {"Aleteo nasal, retracciones subcostales y respiración de Kussmaul; egofonía.",
       {"enfermedad: Aleteo nasal", "enfermedad: retracciones subcostales",
        "enfermedad: respiración de Kussmaul", "enfermedad: egofonía"}},
      {"Calor local y flictenas; alopecia en placas y pitting ungueal; arañas vasculares.",
       {"enfermedad: Calor local", "enfermedad: flictenas", "enfermedad: alopecia en placas",
        "enfermedad: pitting ungueal", "enfermedad: arañas vasculares"}},
      {"Afasia de expresión, hipomimia, marcha a pequeños pasos y ptosis; cefalea en trueno.",
       {"enfermedad: Afasia de expresión", "enfermedad: hipomimia",
        "enfermedad: marcha a pequeños pasos", "enfermedad: ptosis",
        "enfermedad: cefalea en trueno"}},
      {"Recién nacido con dificultad respiratoria, quejido, tiraje y rechazo al alimento.",
       {"enfermedad: dificultad respiratoria", "enfermedad: quejido", "enfermedad: tiraje",
        "enfermedad: rechazo al alimento"}},
      {"Pérdida de líquido amniótico. Amenaza de parto pretérmino.",
       {"enfermedad: Pérdida de líquido amniótico", "enfermedad: Amenaza de parto pretérmino"}},
      {"Sin signos de irritación peritoneal; facies cushingoide, giba dorsal y estrías violáceas; "
       "tercer ruido.",
       {"enfermedad: irritación peritoneal", "enfermedad: facies cushingoide",
        "enfermedad: giba dorsal", "enfermedad: estrías violáceas", "enfermedad: tercer ruido"}},
      {"Edema con fóvea, piel moteada y extremidades frías; matidez a la percusión.",
       {"enfermedad: Edema con fóvea", "enfermedad: piel moteada", "enfermedad: extremidades frías",
        "enfermedad: matidez a la percusión"}},
      {"Ojos hundidos, mucosa oral seca, llanto sin lágrimas y fontanela deprimida; amniorrea.",
       {"enfermedad: Ojos hundidos", "enfermedad: mucosa oral seca",
        "enfermedad: llanto sin lágrimas", "enfermedad: fontanela deprimida",
        "enfermedad: amniorrea"}},
      {"Hipotiroidismo. Mujer de 45 años con cansancio y rasquiña; cuadro de dos años de olvidos.",
       {"enfermedad: Hipotiroidismo", "enfermedad: cansancio", "enfermedad: rasquiña",
        "enfermedad: olvidos"}},
      {"Hipotiroidismo. Refiere caída del pelo, piel seca y uñas quebradizas; sangrado por la "
       "nariz y moretones.",
       {"enfermedad: Hipotiroidismo", "enfermedad: caída del pelo", "enfermedad: piel seca",
        "enfermedad: uñas quebradizas", "enfermedad: sangrado por la nariz",
        "enfermedad: moretones"}},
      {"Niega astenia ni cansancio. Sin disnea o ahogo.",
       {"enfermedad: astenia", "enfermedad: cansancio", "enfermedad: disnea", "enfermedad: ahogo"}},
      {"Refiere ganas de vomitar, heces negras, orina oscura y ojos amarillos; pérdida del "
       "conocimiento.",
       {"enfermedad: ganas de vomitar", "enfermedad: heces negras", "enfermedad: orina oscura",
        "enfermedad: ojos amarillos", "enfermedad: pérdida del conocimiento"}},
      {"Diabetes mellitus tipo 2. Cuadro de tres días de evolución consistente en decaimiento; "
       "caracterizado por olvidos.",
       {"enfermedad: Diabetes mellitus tipo 2", "enfermedad: decaimiento", "enfermedad: olvidos"}},
      {"Refiere baja de peso, dificultad para dormir y ronquidos; intolerancia a la vía oral.",
       {"enfermedad: baja de peso", "enfermedad: dificultad para dormir", "enfermedad: ronquidos",
        "enfermedad: intolerancia a la vía oral"}},
      {"Niño de 8 años con cojera y artralgias; refiere carraspera, retortijones y temblores.",
       {"enfermedad: cojera", "enfermedad: artralgias", "enfermedad: carraspera",
        "enfermedad: retortijones", "enfermedad: temblores"}},
      {"Motivo de consulta: cansancio. Revisión por sistemas: olvidos. Hipotiroidismo.",
       {"enfermedad: cansancio", "enfermedad: olvidos", "enfermedad: Hipotiroidismo"}},
      {"Ardor al orinar y dolor a la palpación en epigastrio.",
       {"enfermedad: Ardor al orinar", "enfermedad: dolor a la palpación", "anatomia: epigastrio"}},
      // a tumour with its histology, the bare head too; a degree said by an ordinal and the age
      // of onset; not the stage, nor where an infection came from
      {"Carcinoma epidermoide de cérvix, tumor neuroendocrino de páncreas y carcinoma in situ de "
       "mama.",
       {"enfermedad: Carcinoma epidermoide de cérvix",
        "enfermedad: tumor neuroendocrino de páncreas", "enfermedad: carcinoma in situ de mama"}},
      {"Cáncer de pulmón de células no pequeñas estadio IV; hemangioma infantil.",
       {"enfermedad: Cáncer de pulmón de células no pequeñas", "enfermedad: hemangioma infantil"}},
      {"Quemadura de segundo grado en mano; bloqueo auriculoventricular de tercer grado.",
       {"enfermedad: Quemadura de segundo grado", "anatomia: mano",
        "enfermedad: bloqueo auriculoventricular de tercer grado"}},
      {"Enfermedad de Alzheimer de inicio tardío. Sepsis de origen urinario.",
       {"enfermedad: Enfermedad de Alzheimer de inicio tardío", "enfermedad: Sepsis"}},
      // a disease that the classification names only at the head of a longer name
      {"Paciente con hidrocefalia, siringomielia y neutropenia febril; el cromosoma 21.",
       {"enfermedad: hidrocefalia", "enfermedad: siringomielia", "enfermedad: neutropenia febril"}},
      // a long classified name is one diagnosis; one that joins a second condition is two
      {"Síndrome de dificultad respiratoria del recién nacido; anemia por deficiencia de hierro.",
       {"enfermedad: Síndrome de dificultad respiratoria del recién nacido",
        "enfermedad: anemia por deficiencia de hierro"}},
      {"Diabetes mellitus tipo 2 con nefropatía diabética.",
       {"enfermedad: Diabetes mellitus tipo 2", "enfermedad: nefropatía diabética"}},
      // an injury or a cancer named by the part it hits; the age or fever a disease comes with
      {"Ruptura parcial del manguito rotador derecho, luxación de hombro y lesión del menisco "
       "medial.",
       {"enfermedad: Ruptura parcial del manguito rotador", "enfermedad: luxación de hombro",
        "enfermedad: lesión del menisco medial"}},
      {"Infección de piel y tejidos blandos por Staphylococcus aureus; fractura de tibia y peroné "
       "derechos; fractura de tibia derecha y peroné.",
       {"enfermedad: Infección de piel y tejidos blandos por Staphylococcus aureus",
        "enfermedad: fractura de tibia y peroné", "enfermedad: fractura de tibia",
        "anatomia: peroné"}},
      {"Herida de mano derecha y trauma de rodilla izquierda; el trauma de la guerra.",
       {"enfermedad: Herida de mano", "enfermedad: trauma de rodilla"}},
      {"Cáncer del cuello uterino. Artritis idiopática juvenil y convulsión febril.",
       {"enfermedad: Cáncer del cuello uterino", "enfermedad: Artritis idiopática juvenil",
        "enfermedad: convulsión febril"}},
      // the failure of an organ; a disorder named by a noun after de; an infection qualified
      // before its germ; the adjectives of what causes a disease or of its kind
      {"Insuficiencia suprarrenal primaria, falla cardíaca y trastorno del espectro autista.",
       {"enfermedad: Insuficiencia suprarrenal primaria", "enfermedad: falla cardíaca",
        "enfermedad: trastorno del espectro autista"}},
      {"Infección de transmisión sexual por Chlamydia trachomatis. Trombocitopenia inmune "
       "primaria y desprendimiento de retina regmatógeno.",
       {"enfermedad: Infección de transmisión sexual por Chlamydia trachomatis",
        "enfermedad: Trombocitopenia inmune primaria",
        "enfermedad: desprendimiento de retina regmatógeno"}},
      {"Sepsis neonatal temprana y discinesia tardía; llegó tarde a la consulta tardía.",
       {"enfermedad: Sepsis neonatal temprana", "enfermedad: discinesia tardía"}},
      {"Fractura abierta de tibia, trauma cerrado de abdomen y hernia umbilical encarcelada.",
       {"enfermedad: Fractura abierta de tibia", "enfermedad: trauma cerrado de abdomen",
        "enfermedad: hernia umbilical encarcelada"}},
      {"Tuberculosis diseminada, epilepsia farmacorresistente y claudicación intermitente; dolor "
       "intermitente.",
       {"enfermedad: Tuberculosis diseminada", "enfermedad: epilepsia farmacorresistente",
        "enfermedad: claudicación intermitente"}},
      // a tumour named by its histology, with its organ or the hormone it makes
      {"Adenoma hipofisario productor de prolactina; lipoma de espalda y lipomas en brazos.",
       {"enfermedad: Adenoma hipofisario productor de prolactina", "enfermedad: lipoma de espalda",
        "enfermedad: lipomas", "anatomia: brazos"}},
      // the pattern of a tumour's tissue in -ar, not a likeness
      {"Adenocarcinoma acinar de próstata, carcinoma papilar de tiroides y carcinomas "
       "lobulillares; un linfoma similar al de su hermano.",
       {"enfermedad: Adenocarcinoma acinar de próstata",
        "enfermedad: carcinoma papilar de tiroides", "enfermedad: carcinomas lobulillares",
        "enfermedad: linfoma"}},
      // a lesion described as an imaging report sees it
      {"Lesión sólida hipoecoica de 2 cm, nódulo espiculado y lesiones desmielinizantes "
       "periventriculares.",
       {"enfermedad: Lesión sólida hipoecoica", "enfermedad: nódulo espiculado",
        "enfermedad: lesiones desmielinizantes"}},
      // a polyp by the form endoscopy gives it; the bare polyp is none
      {"Dos pólipos sésiles, un pólipo semipediculado y un pólipo plano; se envían los pólipos "
       "a patología.",
       {"enfermedad: pólipos sésiles", "enfermedad: pólipo semipediculado",
        "enfermedad: pólipo plano"}},
      // a newborn's condition without its subject
      {"Prematuro con enterocolitis necrotizante estadio II, hemorragia intraventricular y "
       "taquipnea transitoria.",
       {"enfermedad: enterocolitis necrotizante", "enfermedad: hemorragia intraventricular",
        "enfermedad: taquipnea transitoria"}},
      // a newborn's condition the classification names as neonatal, dictated without it
      {"Recién nacido con aspiración de meconio, leucomalacia cerebral y hemorragia "
       "suprarrenal.",
       {"enfermedad: aspiración de meconio", "enfermedad: leucomalacia cerebral",
        "enfermedad: hemorragia suprarrenal"}},
      // the symptoms a patient tells in everyday words, and what brings one on
      {"Disfagia para sólidos, dificultad para concentrarse, tensión muscular, sensación de "
       "arena, respiración oral y aliento cetónico.",
       {"enfermedad: Disfagia para sólidos", "enfermedad: dificultad para concentrarse",
        "enfermedad: tensión muscular", "enfermedad: sensación de arena",
        "enfermedad: respiración oral", "enfermedad: aliento cetónico"}},
      // the lesions of the tooth and the periodontium, and the procedures of dentistry
      {"Trismus, caries profunda con fístula, lesión periapical y pulpitis irreversible; se "
       "programa detartraje, endodoncia y raspado y alisado radicular.",
       {"enfermedad: Trismus", "enfermedad: caries profunda", "enfermedad: fístula",
        "enfermedad: lesión periapical", "enfermedad: pulpitis irreversible",
        "procedimiento: detartraje", "procedimiento: endodoncia",
        "procedimiento: raspado y alisado radicular"}},
      // the slit lamp and the fundus, and the procedures of the eye, a laser among their means
      {"Cuerpo extraño metálico corneal con anillo de óxido, defecto epitelial y tyndall; fondo de "
       "ojo con neovasos y drusas. Se programa panfotocoagulación con láser, inyección intravítrea "
       "y capsulotomía YAG; tiempo de ruptura lagrimal de 5 segundos.",
       {"enfermedad: Cuerpo extraño metálico corneal", "enfermedad: anillo de óxido",
        "enfermedad: defecto epitelial", "enfermedad: tyndall", "examen: fondo de ojo",
        "enfermedad: neovasos", "enfermedad: drusas", "procedimiento: panfotocoagulación con láser",
        "procedimiento: inyección intravítrea", "procedimiento: capsulotomía YAG",
        "examen: tiempo de ruptura lagrimal"}},
      // a pigmentary disorder by its pattern, the structures of dermoscopy, a skin biopsy by its
      // technique
      {"Melasma centrofacial a la luz de Wood. Dermatoscopia con vasos arborizantes, nidos ovoides "
       "azul grisáceos y velo azul blanquecino; biopsia por sacabocado.",
       {"enfermedad: Melasma centrofacial", "examen: luz de Wood", "examen: Dermatoscopia",
        "enfermedad: vasos arborizantes", "enfermedad: nidos ovoides azul grisáceos",
        "enfermedad: velo azul blanquecino", "procedimiento: biopsia por sacabocado"}},
      // the oropharynx and the lower cranial nerves, the dental radiograph, the usual surgery of
      // ear
      // and pharynx
      {"Desviación de la úvula, hipertrofia adenoidea y zona radiolúcida apical; se programa "
       "adenoamigdalectomía e inserción de tubos de ventilación.",
       {"enfermedad: Desviación de la úvula", "enfermedad: hipertrofia adenoidea",
        "enfermedad: zona radiolúcida apical", "procedimiento: adenoamigdalectomía",
        "procedimiento: inserción de tubos de ventilación"}},
      // the dermatoses of the consultation by the name they are dictated with
      {"Tiña pedis, onicocriptosis, verrugas plantares y liquen plano oral.",
       {"enfermedad: Tiña pedis", "enfermedad: onicocriptosis", "enfermedad: verrugas plantares",
        "enfermedad: liquen plano oral"}},
      // a fracture by the region of the bone it names
      {"Fractura intertrocantérica de fémur derecho, fractura supracondílea de húmero y fractura "
       "subtrocantérica de fémur.",
       {"enfermedad: Fractura intertrocantérica de fémur",
        "enfermedad: fractura supracondílea de húmero",
        "enfermedad: fractura subtrocantérica de fémur"}},
      // a delusion by its theme
      {"Ideas delirantes de persecución e ideas delirantes místicas.",
       {"enfermedad: Ideas delirantes de persecución", "enfermedad: ideas delirantes místicas"}},
      // the findings of the physical exam by system
      {"Globo vesical palpable, atonía uterina, exposición ósea y marcha festinante.",
       {"enfermedad: Globo vesical", "enfermedad: atonía uterina", "enfermedad: exposición ósea",
        "enfermedad: marcha festinante"}},
      // an influenza virus by its type and subtype
      {"Neumonía por influenza A H1N1; infección por influenza B.",
       {"enfermedad: Neumonía por influenza A H1N1", "enfermedad: infección por influenza B"}},
      // the kind a report or the classification names a disease by, not its intensity
      {"Queratitis punteada inferior, polineuropatía desmielinizante aguda, fascitis "
       "necrotizante, quemadura infectada y gastritis crónica erosiva.",
       {"enfermedad: Queratitis punteada", "enfermedad: polineuropatía desmielinizante aguda",
        "enfermedad: fascitis necrotizante", "enfermedad: quemadura infectada",
        "enfermedad: gastritis crónica erosiva"}},
      // the names the classification completes a disease with, a particle before one
      {"Tenosinovitis de De Quervain, nódulos de Heberden y enfermedad de Kienböck; pápulas "
       "de Gottron.",
       {"enfermedad: Tenosinovitis de De Quervain", "enfermedad: nódulos de Heberden",
        "enfermedad: enfermedad de Kienböck", "enfermedad: pápulas de Gottron"}},
      // a disease by the class the classification gives it, before its organ or course; a
      // segment of the colon named alone
      {"Enfermedad diverticular del sigmoide, enfermedad renal crónica y enfermedad valvular; "
       "la enfermedad laboral del trabajador.",
       {"enfermedad: Enfermedad diverticular del sigmoide", "enfermedad: enfermedad renal crónica",
        "enfermedad: enfermedad valvular"}},
      // the form of a disease by its course, relapsing or refractory
      {"Esclerosis múltiple recaída remitente, leucemia linfoblástica aguda recaída y epilepsia "
       "refractaria; la recaída del acusado.",
       {"enfermedad: Esclerosis múltiple recaída remitente",
        "enfermedad: leucemia linfoblástica aguda recaída", "enfermedad: epilepsia refractaria"}},
      // the complications of diabetes by the names they are dictated with
      {"Pie diabético infectado, gastroparesia diabética y estado hiperosmolar; el pie de la "
       "cama.",
       {"enfermedad: Pie diabético infectado", "enfermedad: gastroparesia diabética",
        "enfermedad: estado hiperosmolar"}},
  });
}

// Words that only look clinical: headings, negations, manoeuvres, organisms, everyday
// things, and the clinical uses beside them.
TEST(ClinicalReview, NoFindingWhereTheWordsAreNotClinical) {
  expect_findings({
      {"Enfermedad actual: paciente con dolor.", {}},
      {"Incapacidad por enfermedad general.", {}},
      {"Parto sin complicaciones.", {}},
      {"Sin trastornos de la marcha.", {}},
      {"No se observan anormalidades.", {}},
      {"Se aplica en las lesiones.", {}},
      {"EEG: durante la hiperventilación no hay cambios.", {"examen: EEG"}},
      {"Crisis de hiperventilación por ansiedad.",
       {"enfermedad: hiperventilación", "enfermedad: ansiedad"}},
      {"Niveles de electrolitos normales.", {"examen: electrolitos"}},
      {"Urocultivo con Escherichia coli.", {"examen: Urocultivo"}},
      {"GeneXpert con Mycobacterium tuberculosis detectado.", {"examen: GeneXpert"}},
      {"La sobremesa fue larga y el diente de ajo quedó en la mesa.", {}},
      {"Le regaló un anillo de plata, vasos de vidrio y una luz para el patio.", {}},
      {"Pintaron la zona de juegos y la desviación de la vía quedó en la lengua del barrio.", {}},
      {"El pie del atleta quedó en la foto del torneo.", {}},
      {"Una gota de agua.", {}},
      {"Crisis de gota.", {"enfermedad: gota"}},
      {"Antecedente de gota.", {"enfermedad: gota"}},
      {"Cambió la batería de litio.", {}},
      {"Litio sérico de 0,8.", {"examen: Litio sérico"}},
      {"Se formula litio 300 mg.", {"medicamento: litio"}},
      {"La epidemia de cólera de 1991.", {}},
      {"Caso de cólera confirmado.", {"enfermedad: cólera"}},
      {"El zinc del techo.", {}},
      {"Zinc 20 mg al día.", {"medicamento: Zinc"}},
      {"Se le sube el sodio cuando come.", {"examen: sodio"}},
      // a category, a score, a count or a length of time after an abbreviation is no value
      {"Mamografía BI-RADS 5, CURB-65 de 2, ASA II, población CD23 positiva.",
       {"examen: Mamografía"}},
      {"Hemograma normal; lesión PI-RADS 5 en la resonancia y nódulo TI-RADS 4 en la ecografía.",
       {"examen: Hemograma", "examen: ecografía"}},
      // what is taken at the bedside or set on the ventilator, though a quotient of gases is
      {"Neumonía; IMC de 31, SpO2 de 88 %, PAM de 60, PEEP de 14 y FiO2 de 30 %; PaO2/FiO2 de "
       "110.",
       {"enfermedad: Neumonía", "examen: PaO2/FiO2"}},
      // what a named test found is its result, no medicine
      {"Uroanálisis normal; tóxicos en orina positivos para cannabinoides y cocaína; se inicia "
       "haloperidol.",
       {"examen: Uroanálisis", "medicamento: haloperidol"}},
      {"Neumonía; ingresa a UCI por 3 días. La EPS de 5 sedes.", {"enfermedad: Neumonía"}},
      {"Neumonía; la EPS de 5 años lo atiende.", {"enfermedad: Neumonía"}},
      // nor a year, nor anything in a text that names no clinical term
      {"Hemograma normal; el SOAT de 2023 cubre la atención.", {"examen: Hemograma"}},
      {"El IVA de 19 % aplica y el PIB de 3 % creció.", {}},
      // the everyday words of symptoms count only in their clinical construction
      {"Lloró en la urgencia por el aislamiento; el apetito de lucro, bajo el patrón de Corea.",
       {}},
      {"Me pica todo. La confusión de las partes, el aislamiento y la tristeza del recluso.", {}},
      {"Tiene tos. Confusión en el expediente.", {}},
      // an everyday lesion word with an everyday adjective, in a text of no clinical term
      {"La placa blanca del carro; una mancha amarillenta en la pared.", {}},
      {"Una masa heterogénea de votantes y una mancha homogénea en el muro.", {}},
      // the verbs of a history, outside a clinical text, and a fall that is how it happened
      {"El testigo refiere confusión sobre la fecha y presenta inquietud por el proceso.", {}},
      {"Dice que siente mucho cansancio después del trabajo.", {}},
      {"La cojera del sistema judicial y el escozor de la derrota.", {}},
      {"El computador infectado y la dirección remitente del paquete.", {}},
      {"El recipiente para sólidos y el tanque para líquidos.", {}},
      {"Un globo de helio en la fiesta y la marcha del 1 de mayo.", {}},
      {"Objeto de la consulta: confusión de las partes.", {}},
      {"Un trabajo consistente en aislamiento, dado por cansancio de la empresa.", {}},
      {"El abogado de 45 años con manchas en la corbata.", {}},
      // a finding's width is no part of it, in the plural too
      {"Síndrome de Cushing con estrías violáceas anchas y giba dorsal.",
       {"enfermedad: Síndrome de Cushing", "enfermedad: estrías violáceas",
        "enfermedad: giba dorsal"}},
      // a lesion word alone is no finding though a patient tells it; described, it is
      {"Dermatitis atópica. Consulta por manchas en la cara y ronchas; máculas hiperpigmentadas.",
       {"enfermedad: Dermatitis atópica", "anatomia: cara",
        "enfermedad: máculas hiperpigmentadas"}},
      {"La marcha del proceso sigue; la respiración del bosque.", {}},
      // a tremor of the earth, told as news, is no symptom; a patient's tremor is
      {"Hubo temblores de tierra en la región, un temblor anoche y nerviosismo en el barrio.", {}},
      {"Hipertiroidismo; refiere temblores y palpitaciones.",
       {"enfermedad: Hipertiroidismo", "enfermedad: temblores", "enfermedad: palpitaciones"}},
      {"Como signo de respeto no habló; el signo de interrogación es positivo.", {}},
      {"Ingresa por caída de su propia altura.", {}},
      {"Tiene una cicatriz lineal en la frente.", {"anatomia: frente"}},
      // a name, a germ or a virus that completes no disease
      {"Dictamen de Medicina Legal sobre las lesiones de Pedro Gómez y la muerte de Juan Pérez.",
       {}},
      {"El virus de la empresa borró los archivos; la infección por contacto con enfermos.", {}},
      {"Control de su hipertensión por Medicina Interna.", {"enfermedad: hipertensión"}},
      {"Parientes de primer grado; el tumor de la novela y la neoplasia de ideas.", {}},
      {"Síntomas psicóticos desde el inicio tardío del proceso.", {}},
      {"La ruptura del contrato y la lesión del derecho a la defensa; las lesiones de Pedro.", {}},
      {"El idioma y el aroma del café; un síntoma de la crisis.", {}},
      {"La falla del sistema, la insuficiencia de fondos y el trastorno de la mudanza.", {}},
      {"Dolor asociado a náuseas; paga por A. Luego sale.", {"enfermedad: náuseas"}},
      {"Un fenómeno de Navidad; el fenómeno de El Niño; la falla de la Corte Suprema.", {}},
      {"Hubo una falla eléctrica y una falla central en el edificio.", {}},
      // a person's name after a disease is no eponym
      {"La depresión de Ana Pérez y la fractura de Pedro; el tumor de Martha.",
       {"enfermedad: depresión", "enfermedad: fractura"}},
      {"La ansiedad de Nelson y la depresión de De la Cruz.",
       {"enfermedad: ansiedad", "enfermedad: depresión"}},
  });
}

// A look-alike is another substance of the same kind that begins like the term; another
// name of the same substance or exam never is.
TEST(ClinicalReview, LookAlikesAreOtherSubstancesOfTheSameKind) {
  struct Case {
    const char* text;
    std::vector<std::string> confusable;  // of the text's one finding, whole
  };
  const Case cases[] = {
      {"Atorvastatina 40 mg en la noche.", {}},
      {"Diclofenaco 75 mg IM.", {}},
      {"Ciprofloxacina 500 mg.", {"ciproheptadina"}},
      {"Noradrenalina a 0,1 mcg/kg/min.", {"nadroparina"}},
      {"Nifedipino 30 mg.", {"nimodipino"}},
      {"Glicemia de 120.", {}},
      {"Gases arteriales normales.", {}},
      {"Ferritina de 12.", {}},
      {"Desbridamiento quirúrgico.", {}},
      {"Hemocultivos negativos.", {}},
      {"Colonoscopia normal.", {"colposcopia", "cistoscopia", "colostomía"}},
      {"Se solicita dúplex venoso.", {}},
      // one name of each substance: doxorubicina is doxorrubicina, not a look-alike
      {"Doxorrubicina 60 mg.", {"daunorrubicina", "doxofilina", "doxazosina"}},
      {"Metotrexato 15 mg semanal.", {"metolazona", "metrotexate"}},
      // the real look-alikes stay
      {"Se formula tramadol.", {"trazodona", "tiamazol"}},
      {"Se formula losartán.", {"valsartán"}},
      {"Se formula prednisona.", {"prednisolona", "pirfenidona", "primidona"}},
      {"Se formula hidroclorotiazida.", {"hidrocortisona", "hidroxicloroquina"}},
      {"Se formula clonazepam.", {"clonidina", "clobazam"}},
  };
  for (const auto& c : cases) {
    const auto findings = review_terms(clinical_index(), c.text);
    ASSERT_EQ(findings.size(), 1u) << c.text;
    EXPECT_THAT(findings.front().confusable, ElementsAreArray(c.confusable)) << c.text;
  }
}

// The pipeline joins a drug name that the recogniser split; the review then flags it.
TEST(ClinicalReview, ASplitDrugNameJoinedByThePipelineIsFlagged) {
  const Processor processor = build_processor({}, {}, false, nullptr);
  const std::string text = process_dictation(processor, "levo tiroxina cincuenta microgramos");
  EXPECT_THAT(described(review_terms(clinical_index(), text)),
              ElementsAre("medicamento: Levotiroxina"))
      << text;
}

}  // namespace
}  // namespace talmora::text
