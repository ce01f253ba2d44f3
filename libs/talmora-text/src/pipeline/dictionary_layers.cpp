/*
 * Supplies the built-in dictionary layers as plain text, one entry per line: the form as heard, a
 * tab, and the form to write. The acronyms come from an embedded list, while the medicine, law and
 * general layers are literals below. Adjacent literals are glued into one string, so each entry
 * needs its own "\n"; without it, two entries would run together. The "#" notes and blank lines
 * are part of the string at run time too. The views point at literals and stay valid for the whole
 * run.
 */
#include "talmora/text/pipeline/dictionary_layers.hpp"

namespace talmora::embedded {
std::string_view list_siglas();
}  // namespace talmora::embedded

namespace talmora::text {

std::string_view acronym_layer_text() {
  return embedded::list_siglas();
}

// clang-format off
const std::string_view kMedicineLayerText =
    "# Diccionario de medicina general (capa 3).\n"
    "\n"
    "# Palabras que el reconocedor parte\n"
    "para clínicos\tparaclínicos\n"
    "acetil salicílico\tacetilsalicílico\n"
    "ácido acetil salicílico\tácido acetilsalicílico\n"
    "electro cardiograma\telectrocardiograma\n"
    "hipo sódica\thiposódica\n"
    "y posódica\thiposódica\n"
    "pre eclampsia\tpreeclampsia\n"
    "pre y clamp si\tpreeclampsia\n"
    "\n"
    "# Siglas (las derivaciones \"de dos\"/\"de tres\" del ECG no se incluyen:\n"
    "# chocarían con \"de dos horas\"; requieren regla de contexto)\n"
    "a ve efe\taVF\n"
    "st\tST\n"
    "eps\tEPS\n"
    "ips\tIPS\n"
    "hta\tHTA\n"
    "epoc\tEPOC\n"
    "uci\tUCI\n"
    "tac\tTAC\n"
    "ldl\tLDL\n"
    "hdl\tHDL\n"
    "\n"
    "# Índice tabáquico.\n"
    "paquetes año\tpaquetes/año\n"
    "\n"
    "# Rayos X: «rayos» en minúscula y la X mayúscula (RAE); el reconocedor\n"
    "# escribe «Rayo X» o «rayos x», o la letra como «equis».\n"
    "rayos x\trayos X\n"
    "rayo x\trayo X\n"
    "rayos equis\trayos X\n"
    "rayo equis\trayo X\n"
    "\n"
    "# Medicamentos mal segmentados frecuentes\n"
    "los artanas\tlosartán\n"
    "losartan\tlosartán\n"
    "a torbastatina\tatorvastatina\n"
    "atorbastatina\tatorvastatina\n"
    "torbastatina\tatorvastatina\n"
    "met formina\tmetformina\n"
    "acetaminofen\tacetaminofén\n";

// Capitals are tied to whole phrases: "código penal" has an entry, but "código" alone has none and
// so is not capitalised by this layer. A longer title needs its own line, as "código de
// procedimiento penal" has. In the last entry, "e ese de" is the names of the letters E, S and D
// said one after the other.
const std::string_view kLawLayerText =
    "# Diccionario de derecho general (capa 3). Nombres propios de normas e\n"
    "# instituciones y convenciones de los documentos judiciales colombianos.\n"
    "\n"
    "código civil\tCódigo Civil\n"
    "código penal\tCódigo Penal\n"
    "código general del proceso\tCódigo General del Proceso\n"
    "código de procedimiento penal\tCódigo de Procedimiento Penal\n"
    "código sustantivo del trabajo\tCódigo Sustantivo del Trabajo\n"
    "código de la infancia y la adolescencia\tCódigo de la Infancia y la Adolescencia\n"
    "constitución política\tConstitución Política\n"
    "corte constitucional\tCorte Constitucional\n"
    "corte suprema de justicia\tCorte Suprema de Justicia\n"
    "consejo de estado\tConsejo de Estado\n"
    "rama judicial\tRama Judicial\n"
    "fiscalía general de la nación\tFiscalía General de la Nación\n"
    "defensoría del pueblo\tDefensoría del Pueblo\n"
    "procuraduría general de la nación\tProcuraduría General de la Nación\n"
    "\n"
    "# Fórmula de los escritos dirigidos a un juez: «En Su Despacho».\n"
    "e ese de\tE. S. D.\n";

// Some entries write words that a later step still has to read: "punto aparte" becomes the command
// "punto y aparte", not a line break, and "milig" becomes the full unit "miligramos". Changing
// such a written form can therefore break the later step. The ordinals are listed month by month,
// so "primero de mayo" becomes "1.º de mayo" while "primero de la lista" has no entry and stays as
// it is.
const std::string_view kGeneralLayerText =
    "# Diccionario general (capa 3). Formato: forma dictada o mal reconocida<TAB>forma escrita.\n"
    "# Se aplica antes de comandos y números. Prioridad: usuario > especialidad > general.\n"
    "\n"
    "# Variantes de \"punto y aparte\" y comandos que el reconocedor parte o cambia\n"
    "punto aparte\tpunto y aparte\n"
    "punto y a parte\tpunto y aparte\n"
    "punto seguido\tpunto\n"
    "punto y seguido\tpunto\n"
    "\n"
    "# Unidades truncadas por el reconocedor (luego la capa de números las abrevia)\n"
    "milig\tmiligramos\n"
    "miliga\tmiligramos\n"
    "miligr\tmiligramos\n"
    "miligtro\tmiligramos\n"
    "\n"
    "# Ordinales en fechas\n"
    "primero de enero\t1.º de enero\n"
    "primero de febrero\t1.º de febrero\n"
    "primero de marzo\t1.º de marzo\n"
    "primero de abril\t1.º de abril\n"
    "primero de mayo\t1.º de mayo\n"
    "primero de junio\t1.º de junio\n"
    "primero de julio\t1.º de julio\n"
    "primero de agosto\t1.º de agosto\n"
    "primero de septiembre\t1.º de septiembre\n"
    "primero de octubre\t1.º de octubre\n"
    "primero de noviembre\t1.º de noviembre\n"
    "primero de diciembre\t1.º de diciembre\n";
// clang-format on

}  // namespace talmora::text
