/*
 * Holds the Spanish prompt fragments and joins them into the messages for the two kinds of model
 * request, with is_law choosing between hearing and consultation wording. The extraction message
 * combines the importance guide, the rules and a format; the selection message combines the
 * essentials and the heading lines. The formats asked for here are the ones the summary builder
 * parses, so a change of wording can change what it is able to read. The keyword lists are not
 * sent: they pick out facts without the model.
 */
#include "talmora/resumen/lib/prompts.hpp"

#include <array>

namespace talmora::resumen {
namespace {

// Deliberately broad, since extraction must miss nothing; the narrower choice is made later with
// the essentials text.
constexpr std::string_view kHearingImportance =
    "Lo importante en una audiencia o diligencia: clase de proceso y número de radicado, "
    "despacho, partes, apoderados y demás intervinientes, hechos relevantes, pretensiones, "
    "excepciones, pruebas presentadas, decretadas o negadas, testimonios y lo esencial de cada "
    "uno, argumentos principales de cada parte, decisiones del despacho y sus fundamentos, "
    "recursos interpuestos y su trámite, órdenes, términos, fechas de nuevas audiencias y "
    "constancias.";
constexpr std::string_view kConsultationImportance =
    "Lo importante en una consulta o junta médica: motivo de consulta, síntomas y su evolución, "
    "antecedentes, alergias, medicamentos actuales, signos vitales y hallazgos del examen, "
    "resultados de exámenes con sus valores, diagnósticos, medicamentos formulados con dosis, vía "
    "y frecuencia, exámenes y procedimientos ordenados, remisiones, incapacidades, "
    "recomendaciones, signos de alarma, controles y acuerdos con el paciente.";

// Has no capital at the start and no final full stop because selection_system_text places it in
// the middle of a sentence, between a colon and a semicolon.
constexpr std::string_view kHearingEssentials =
    "clase de proceso y radicado, partes, lo que se pidió, decisiones del despacho con su "
    "sentido, pruebas decretadas o negadas, cada recurso interpuesto (reposición, apelación) y "
    "cómo se resolvió, órdenes, términos y fechas de nuevas audiencias";
constexpr std::string_view kConsultationEssentials =
    "motivo de consulta, diagnósticos, hallazgos y resultados anormales o decisivos, "
    "medicamentos formulados con dosis y frecuencia, exámenes y procedimientos ordenados, "
    "órdenes al paciente (ayuno o nada por boca, reposo, observación u hospitalización, "
    "valoración por otra especialidad), remisiones, incapacidades, signos de alarma y control";

// In the selection request this tells the model which identifying facts to pick; the answer itself
// is still only numbers.
constexpr std::string_view kHearingHeading =
    "Empieza SIEMPRE con estas líneas, con lo que diga el texto: «Despacho:», «Radicado:», "
    "«Proceso:» (clase y objeto), «Partes:» (cada parte con su apoderado), «Audiencia:» (clase y "
    "fecha). Si hay varios asuntos, repite estas líneas para cada uno.";
constexpr std::string_view kConsultationHeading =
    "Empieza SIEMPRE con estas líneas, con lo que diga el texto: «Paciente:» (nombre y edad), "
    "«Motivo:», «Antecedentes y medicamentos de base:» (enfermedades que ya tiene y lo que toma), "
    "«Alergias:». Si hay varios pacientes, repite estas líneas para cada uno.";

// Ends without a line end, so the text appended after it must bring its own.
constexpr std::string_view kRules =
    "Reglas obligatorias:\n"
    "- Usa solo lo que dice el texto. No inventes, no supongas, no completes datos que falten.\n"
    "- Copia exactos las cifras, dosis, fechas, horas, nombres, números de proceso y de "
    "documento.\n"
    "- Si algo es dudoso o no se entiende en la transcripción, dilo así («no se entiende en la "
    "grabación»).\n"
    "- Las personas aparecen como «Hablante 1», «Hablante 2»\u2026 Si el propio texto deja claro "
    "quién es (juez, fiscal, médico, paciente), puedes decirlo; si no, usa «Hablante N».\n"
    "- Escribe en español, claro y directo.";

// Entries must be lower case and without accents, because is_key_fact folds the line but not the
// keyword. They are matched as substrings, so "diagnost" finds "Diagnóstico" and "mg" finds "50
// mg"; the space that ends "inicia " keeps it from matching "inicial". The array size must equal
// the number of entries: a larger one would leave empty views, which are found in every line and
// would make every fact essential.
constexpr std::array<std::string_view, 26> kConsultationKeywords = {
    "paciente",   "motivo",     "diagnost",    "impresion", "formula",     "se inicia",
    "inicia ",    "ajust",      "continu",     "suspend",   "ordena",      "solicita",
    "remit",      "hospitaliz", "observacion", "cirug",     "alerg",       "nada por boca",
    "ayuno",      "control",    "incapacidad", "alarma",    "antecedente", "mg",
    "valoracion", "plan"};
// The stems cover inflected forms: "demandad" finds both "demandado" and "demandada", but not
// "demandante", which has its own entry. The folding and size rules of the consultation list hold
// here as well.
constexpr std::array<std::string_view, 32> kHearingKeywords = {
    "juzgado",      "despacho",   "radicado",  "demandante", "demandad", "apoderad", "pretensi",
    "excepci",      "concilia",   "litigio",   "decret",     "nieg",     "niega",    "prueba",
    "testimonio",   "dictamen",   "perito",    "recurso",    "reposici", "apelaci",  "repone",
    "confirma",     "revoca",     "sentencia", "fallo",      "ordena",   "condena",  "absuelv",
    "audiencia de", "fija fecha", "se fija",   "termino"};

}  // namespace

std::string_view importance_text(bool is_law) {
  return is_law ? kHearingImportance : kConsultationImportance;
}
std::string_view essentials_text(bool is_law) {
  return is_law ? kHearingEssentials : kConsultationEssentials;
}
std::string_view heading_text(bool is_law) {
  return is_law ? kHearingHeading : kConsultationHeading;
}
std::string_view rules_text() {
  return kRules;
}
// The span refers to constant arrays with static lifetime, so callers may keep it.
std::span<const std::string_view> key_fact_keywords(bool is_law) {
  if (is_law) return kHearingKeywords;
  return kConsultationKeywords;
}

// The order is task, importance guide, rules, format. The format asks for a stamp line with its
// facts below, which is the layout parse_fact_lines reads when it carries a stamp down to each
// fact.
std::string extraction_system_text(bool is_law) {
  std::string text =
      "Eres un asistente que prepara la información para resumir una grabación transcrita. Tu "
      "tarea en este paso es EXTRAER, no resumir: anota TODOS los hechos relevantes de la parte "
      "que recibes, sin omitir ninguno.\n\n";
  text += importance_text(is_law);
  text += "\n\n";
  text += rules_text();
  // The leading line end closes the last rule; without it the format heading would run on from
  // that rule.
  text +=
      "\nFormato, en estilo telegráfico:\n"
      "- Agrupa los hechos por momento: una línea con la marca de tiempo [hh:mm:ss] y debajo sus "
      "hechos.\n"
      "- Un hecho por viñeta, con las palabras justas: «Losartán 50 mg cada 12 h», no una frase "
      "completa.\n"
      "- No repitas un hecho ya anotado, no expliques, no interpretes, no agregues nada que no "
      "esté en el texto.\n"
      "- Sin introducción ni conclusión. La lista debe ser mucho más corta que el texto.";
  return text;
}

// With the label "2 de 5" the text opens "Parte 2 de 5 de la transcripción:". The instruction is
// repeated after the piece, so it is the last thing the model reads.
std::string extraction_user_text(std::string_view piece, std::string_view label) {
  std::string text = "Parte ";
  text += label;
  text += " de la transcripción:\n\n";
  text += piece;
  text += "\n\nAnota todos los hechos relevantes de esta parte.";
  return text;
}

// Asks for bare numbers because mark_selected takes any run of digits in the answer as a line
// number. In doubt the model is told to include a line.
std::string selection_system_text(bool is_law) {
  std::string text =
      "Recibes una lista numerada de hechos de una grabación. Elige los que alguien que no estuvo "
      "presente debe saber primero: ";
  text += essentials_text(is_law);
  text += "; y también quién es quién: ";
  text += heading_text(is_law);
  text +=
      "\nResponde SOLO con los números de esas líneas, separados por comas, sin ningún otro "
      "texto. Si dudas, inclúyelo.";
  return text;
}

std::string selection_user_text(std::string_view numbered_list) {
  std::string text = "Hechos:\n\n";
  text += numbered_list;
  // The list already ends with a line end, so this one makes a blank line before the closing
  // request.
  text += "\nNúmeros de los hechos esenciales:";
  return text;
}

}  // namespace talmora::resumen
