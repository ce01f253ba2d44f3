/*
 * Pairs the text of each word list with its file name and cuts such texts into entries. Fourteen
 * lists sit in one table whose order is fixed, and term_lists() shows that table whole; the other
 * lists are handed out one at a time by their own functions. A caller passes a list's text to
 * list_lines to get its entries, which are views into that text and not copies.
 */
#include "talmora/text/terms/term_lists.hpp"

#include <array>

#include "talmora/base/unicode.hpp"

namespace talmora::embedded {
std::string_view list_anatomia();
std::string_view list_enfermedades_cie10();
std::string_view list_examenes_cups();
std::string_view list_procedimientos_cups();
std::string_view list_marcas_cum();
std::string_view list_examenes_confundibles();
std::string_view list_medicamentos_confundibles();
std::string_view list_anatomia_inicial();
std::string_view list_anatomia_consulta();
std::string_view list_enfermedades_frecuentes();
std::string_view list_examenes_diagnosticos();
std::string_view list_procedimientos();
std::string_view list_principios_activos();
std::string_view list_medicamentos_cotidianos();
std::string_view list_medicamentos_palabra_comun();
std::string_view list_nombres_locales();
std::string_view list_palabras_clinicas();
std::string_view list_mismas_sustancias();
std::string_view list_plurales_clinicos();
std::string_view list_examenes_con_valor();
std::string_view list_organismos();
std::string_view list_palabras_con_terminacion_clinica();
}  // namespace talmora::embedded

namespace talmora::text {
namespace {

namespace e = talmora::embedded;

// Built on the first call, so the list functions don't run during static initialization, and
// shared by later calls. Positions matter here, since drug_code_list picks its entry by index.
const std::array<EmbeddedList, kTermListCount>& term_list_table() {
  static const std::array<EmbeddedList, kTermListCount> table{{
      {"anatomia.txt", e::list_anatomia()},
      {"enfermedades_cie10.txt", e::list_enfermedades_cie10()},
      {"examenes_cups.txt", e::list_examenes_cups()},
      {"procedimientos_cups.txt", e::list_procedimientos_cups()},
      {"marcas_cum.txt", e::list_marcas_cum()},
      {"examenes_confundibles.txt", e::list_examenes_confundibles()},
      {"medicamentos_confundibles.txt", e::list_medicamentos_confundibles()},
      {"anatomia_inicial.txt", e::list_anatomia_inicial()},
      {"anatomia_consulta.txt", e::list_anatomia_consulta()},
      {"enfermedades_frecuentes.txt", e::list_enfermedades_frecuentes()},
      {"examenes_diagnosticos.txt", e::list_examenes_diagnosticos()},
      {"procedimientos.txt", e::list_procedimientos()},
      {"principios_activos.txt", e::list_principios_activos()},
      {"medicamentos_cotidianos.txt", e::list_medicamentos_cotidianos()},
  }};
  return table;
}

}  // namespace

// The span refers to the static table, so it stays valid after the call returns.
std::span<const EmbeddedList, kTermListCount> term_lists() {
  return term_list_table();
}

EmbeddedList drug_code_list() {
  // Counted from 0, entry 12 is principios_activos.txt; a row added or removed above it in the
  // table would make this return another list.
  return term_list_table()[12];
}

// This list and the single ones below are not in the table, so a loop over term_lists() doesn't
// meet them.
EmbeddedList local_drug_names() {
  return {"nombres_locales.txt", e::list_nombres_locales()};
}

EmbeddedList everyday_medicine_names() {
  return {"medicamentos_palabra_comun.txt", e::list_medicamentos_palabra_comun()};
}

EmbeddedList same_substance_names() {
  return {"mismas_sustancias.txt", e::list_mismas_sustancias()};
}

EmbeddedList clinical_plurals() {
  return {"plurales_clinicos.txt", e::list_plurales_clinicos()};
}

EmbeddedList value_exam_symbols() {
  return {"examenes_con_valor.txt", e::list_examenes_con_valor()};
}

EmbeddedList organism_names() {
  return {"organismos.txt", e::list_organismos()};
}

EmbeddedList finding_form_words() {
  return {"palabras_con_terminacion_clinica.txt", e::list_palabras_con_terminacion_clinica()};
}

EmbeddedList clinical_words() {
  return {"palabras_clinicas.txt", e::list_palabras_clinicas()};
}

// Drops blank lines and those that begin with #: "# nota\n rodilla \n\ncodo" gives "rodilla" and
// "codo". The text must outlive the result.
std::vector<std::string_view> list_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // The last line may lack its newline and then runs to the end of the text. Trimming comes
    // before the tests below, so an indented # still marks a comment.
    const std::string_view line =
        base::trim_white_space(text.substr(0, end == std::string_view::npos ? text.size() : end));
    if (!line.empty() && line.front() != '#') lines.push_back(line);
    if (end == std::string_view::npos) break;
    // Reached only when a newline was found: with npos, end + 1 would wrap to 0, nothing would be
    // removed and the loop would never end.
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace talmora::text
