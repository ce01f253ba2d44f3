#pragma once
// Punctuation and layout said aloud: "punto y aparte", "nueva línea", "abrir comillas",
// "borra eso", and the single words "coma" and "punto". Pure; any thread.

#include <array>
#include <string_view>

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// Marks a spoken "borra eso" until the erase step removes what it erases.
inline constexpr std::string_view ERASE_MARK = "\u232B";

struct SpokenCommand {
  std::string_view words;    // lower-case words separated by single blanks
  std::string_view outputs;  // marks separated by single blanks; "¶" paragraph, "↵" line
};

// Tried in this order at each position; the first whose words all match wins.
inline constexpr std::array<SpokenCommand, 21> SPOKEN_COMMANDS = {{
    {"punto y a parte", ". ¶"},
    {"punto y aparte", ". ¶"},
    {"punto y seguido", "."},
    {"punto y coma", ";"},
    {"punto final", "."},
    {"nuevo párrafo", "¶"},
    {"nuevo parrafo", "¶"},
    {"nueva línea", "↵"},
    {"nueva linea", "↵"},
    {"dos puntos", ":"},
    {"abrir paréntesis", "("},
    {"cerrar paréntesis", ")"},
    {"abre paréntesis", "("},
    {"cierra paréntesis", ")"},
    {"abrir comillas", "\u201C"},
    {"cerrar comillas", "\u201D"},
    {"abre comillas", "\u201C"},
    {"cierra comillas", "\u201D"},
    {"signo de interrogación", "?"},
    {"borrar eso", ERASE_MARK},
    {"borra eso", ERASE_MARK},
}};

// Replaces each spoken command's words by its marks and breaks.
Tokens apply_spoken_commands(Tokens tokens);

// Every Word "coma" becomes the mark "," and every Word "punto" the mark ".", except the
// "punto" of an hour ("a las diez en punto") and of a point named after a person
// ("punto de McBurney").
Tokens map_spoken_punctuation(Tokens tokens);

}  // namespace talmora::text
