/*
 * Builds the groups of names that stand for one substance by merging pairs of plain keys in a
 * union-find, then writes each group as one line of TAB-joined keys. Pairs come from the rows of
 * the drug code list, where spellings_of_one_name must accept them, and from the hand-written
 * synonyms, which are joined without that test. Joins are transitive, so two names that were never
 * compared can share a line through a third.
 */
#include "same_substances.hpp"

#include <algorithm>
#include <set>
#include <string_view>

#include "registered_principle.hpp"
#include "words.hpp"

namespace clinical_lists {

namespace {

// Union-find over plain keys.
class Groups {
 public:
  // Only names that take part in a join get into parent_: an empty name or two equal ones return
  // before root() can insert anything.
  void join_names(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty() || a == b) return;
    const std::string ra = root(a);
    const std::string rb = root(b);
    // The smaller key becomes the parent, so a group's root is its first name in byte order,
    // whatever the order of the joins: "glucemia" goes under "glicemia".
    if (ra != rb) parent_[std::max(ra, rb)] = std::min(ra, rb);
  }

  std::map<std::string, std::set<std::string>> groups() {
    std::map<std::string, std::set<std::string>> out;
    std::vector<std::string> names;
    for (const auto& [name, parent] : parent_) names.push_back(name);
    for (const std::string& name : names) out[root(name)].insert(name);
    return out;
  }

 private:
  // A name not seen before is entered as its own parent. On the way back from the recursion each
  // name passed is pointed straight at the top, which keeps later walks short.
  std::string root(const std::string& name) {
    auto it = parent_.try_emplace(name, name).first;
    if (it->second == name) return name;
    const std::string top = root(it->second);
    parent_[name] = top;
    return top;
  }
  std::map<std::string, std::string> parent_;
};

// The data links some different substances by a slip or a class code (prednisolona under
// metilprednisolona); only spellings of one name are taken from it: the same name but for a
// final vowel, a blank, z for c, ph for f, y for i or r for rr (atorvastatin, atorvastatina;
// hidroxicina, hidroxizina; ácido acetil salicílico, ácido acetilsalicílico; daunorubicina,
// daunorrubicina).
bool spellings_of_one_name(const std::string& a, const std::string& b) {
  // Reduces a name to a key used for comparison alone: "hidroxizina" turns z into c and loses its
  // last a, giving "hidroxicin", the same as "hidroxicina".
  const auto stem = [](const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char c = name[i];
      if (c == ' ') continue;
      if (c == 'p' && i + 1 < name.size() && name[i + 1] == 'h') {
        out.push_back('f');
        ++i;
        continue;
      }
      // Drops the first r of a pair and lets the next round write the second, so "daunorrubicina"
      // and "daunorubicina" both end as "daunorubicin".
      if (c == 'r' && i + 1 < name.size() && name[i + 1] == 'r') continue;
      out.push_back(c == 'z' ? 'c' : c == 'y' ? 'i' : c);
    }
    // At most one final vowel goes, and a final i or u stays.
    if (!out.empty() && std::string_view("aeo").find(out.back()) != std::string_view::npos) {
      out.pop_back();
    }
    return out;
  };
  return !a.empty() && !b.empty() && a != b && stem(a) == stem(b);
}

// The blanks around the joining words matter: a y inside a name does not make it a combination.
bool names_a_combination(const std::string& name) {
  return name.find(" y ") != std::string::npos || name.find(" mas ") != std::string::npos;
}

}  // namespace

ListFile build_same_substance_list(const CsvTable& cum,
                                   const std::map<std::string, std::string>& names_by_description,
                                   const std::vector<std::string>& known,
                                   const std::map<std::string, std::string>& synonyms) {
  const std::set<std::string> known_keys(known.begin(), known.end());
  const auto atc_col = cum.column("atc");
  const auto description_col = cum.column("descripcionatc");
  const auto principle_col = cum.column("principio_activo");
  Groups groups;
  // A registration links its description's name to the principle it names; the first
  // single name seen for an ATC code links the later ones of that code.
  std::map<std::string, std::string> name_of_code;
  for (const auto& row : cum.rows) {
    // If one of the three columns is missing, every row is skipped and the synonyms alone make the
    // list.
    if (!atc_col || !description_col || !principle_col || *atc_col >= row.size() ||
        *description_col >= row.size() || *principle_col >= row.size()) {
      continue;
    }
    const auto named = names_by_description.find(row[*description_col]);
    if (named == names_by_description.end() || named->second.empty() ||
        names_a_combination(named->second)) {
      continue;
    }
    const std::string name = plain_key(named->second);
    const std::string registered = registered_principle(row[*principle_col], known_keys);
    if (spellings_of_one_name(name, registered)) groups.join_names(name, registered);
    const std::string& code = row[*atc_col];
    // A full ATC code, the level that names a substance, has seven characters; shorter codes stand
    // for classes, whose members are different substances.
    if (code.size() != 7) continue;
    // try_emplace leaves an existing entry alone, so each later name of the code is compared with
    // the first one seen.
    const std::string& first = name_of_code.try_emplace(code, name).first->second;
    if (spellings_of_one_name(name, first)) groups.join_names(name, first);
  }
  for (const auto& [a, b] : synonyms) groups.join_names(plain_key(a), plain_key(b));

  ListFile list;
  list.file_name = "mismas_sustancias.txt";
  list.header(
      "Nombres de una misma sustancia o de un mismo examen: ninguno se ofrece como nombre "
      "parecido de otro de su línea. Claves sin tildes, separadas por TAB.",
      LineEnd::kLf);
  list.header(
      "Fuente: Código Único de Medicamentos vigentes (INVIMA, datos.gov.co i7cb-raxc, CC BY-SA "
      "4.0), columnas atc, descripcionatc y principio_activo; y los sinónimos escritos a mano "
      "de hand/sinonimos.txt.",
      LineEnd::kLf);
  list.header(
      "Regla: se unen el nombre de la descripción ATC y el principio único que nombra cada "
      "registro sin su sal, y las descripciones de un mismo código ATC, cuando solo difieren "
      "en la vocal final, un espacio, z por c, ph por f, y por i o r por rr (atorvastatin, "
      "atorvastatina; hidroxicina, hidroxizina); y los sinónimos.",
      LineEnd::kLf);
  // Maps and sets keep both the lines and the names within a line in byte order.
  for (const auto& [root, names] : groups.groups()) {
    if (names.size() < 2) continue;
    list.entry(join(std::vector<std::string>(names.begin(), names.end()), "\t"), LineEnd::kLf);
  }
  return list;
}

}  // namespace clinical_lists
