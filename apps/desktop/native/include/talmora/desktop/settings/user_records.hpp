#pragma once
// The JSON form of the personal dictionary and the templates: the arrays of
// diccionario.json and plantillas.json, the replies of the dictionary and template
// commands and the arguments the front end sends to save them.

#include <optional>
#include <string_view>
#include <vector>

#include "talmora/base/json.hpp"
#include "talmora/base/result.hpp"
#include "talmora/text/pipeline/user_data.hpp"

namespace talmora::desktop {

// Arrays of {"spoken", "written"} and {"name", "text"} objects, keys in that order;
// write_json_pretty gives the files' bytes and write_json_compact the replies.
base::JsonValue user_entries_to_json(const std::vector<text::UserEntry>& entries);
base::JsonValue templates_to_json(const std::vector<text::Template>& templates);

// Strict reading of an array of records: a missing `spoken` is empty; a missing
// `written`, `name` or `text`, a repeated known key or a value that is not a string
// refuses the whole array, with a description of the first mismatch. Unknown keys are
// skipped. Also reads the arguments of save_dictionary and save_templates.
base::Result<std::vector<text::UserEntry>> user_entries_from_json(const base::JsonValue& value);
base::Result<std::vector<text::Template>> templates_from_json(const base::JsonValue& value);

// The list in a file's text, or nothing when the text is not UTF-8, not one JSON value
// followed by white space, or not a valid array of records.
std::optional<std::vector<text::UserEntry>> parse_user_entries(std::string_view text);
std::optional<std::vector<text::Template>> parse_templates(std::string_view text);

}  // namespace talmora::desktop
