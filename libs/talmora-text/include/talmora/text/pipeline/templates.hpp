#pragma once
// Stored templates called up by saying "plantilla" and the template's name. Names are
// compared as normalised words (case, accents and punctuation folded). Pure; any thread.

#include <cstddef>
#include <string>
#include <vector>

#include "talmora/text/pipeline/token.hpp"
#include "talmora/text/pipeline/user_data.hpp"

namespace talmora::text {

struct CompiledTemplate {
  std::vector<std::string> name_words;  // collect_words of the name; never empty
  std::string text;                     // inserted unchanged
};

// One compiled template per template whose name has a word, in list order.
std::vector<CompiledTemplate> compile_templates(const std::vector<Template>& templates);

// Replaces "plantilla" and a template's name by one Literal holding its text; the longest
// name wins, and between names of equal length the later template.
Tokens expand_templates(const std::vector<CompiledTemplate>& templates, Tokens tokens);

// How many of the leading `words` received so far may be processed now, given that
// the caller proposes `cut`: never splits a spoken template call, and waits while a
// longer name may still be arriving.
std::size_t find_spoken_template(const std::vector<CompiledTemplate>& templates,
                                 const std::vector<std::string>& words, std::size_t cut);

}  // namespace talmora::text
