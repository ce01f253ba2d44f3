#pragma once
// The answers of the commands that need no state: app_info (the product name and the
// program's version) and voice_commands (the table of spoken commands the help page
// shows; it only describes what text processing does).

#include <string_view>

#include "talmora/base/json.hpp"

namespace talmora::desktop::commands {

inline constexpr std::string_view kProductName = "Norquill";

// {"name": "Norquill", "version": the configuration's version, e.g. "0.1.2"}
base::JsonValue app_info_json(std::string_view version);

// `writes` is the text that is written, or, when `effect` is set, a description of what
// the words do (a new paragraph, an erased sentence), which the page sets as prose.
struct VoiceCommandEntry {
  std::string_view group;
  std::string_view say;
  std::string_view writes;
  bool effect = false;
};

inline constexpr VoiceCommandEntry kVoiceCommands[] = {
    {"Puntuación", "punto", "."},
    {"Puntuación", "coma", ","},
    {"Puntuación", "punto y coma", ";"},
    {"Puntuación", "dos puntos", ":"},
    {"Puntuación", "punto y seguido", "."},
    {"Puntuación", "signo de interrogación", "?"},
    {"Puntuación", "abrir paréntesis \u2026 cerrar paréntesis", "( \u2026 )"},
    {"Puntuación", "abrir comillas \u2026 cerrar comillas", "\u201C \u2026 \u201D"},
    {"Párrafos", "punto y aparte", "Punto y párrafo nuevo", true},
    {"Párrafos", "nuevo párrafo", "Párrafo nuevo", true},
    {"Párrafos", "nueva línea", "Salto de línea", true},
    {"Números y unidades", "tensión arterial ciento veinte sobre ochenta",
     "tensión arterial 120/80 mmHg"},
    {"Números y unidades", "cinco miligramos", "5 mg"},
    {"Números y unidades", "temperatura treinta y seis punto ocho grados",
     "temperatura 36,8 \u00B0C"},
    {"Números y unidades", "artículo mil quinientos treinta y tres", "artículo 1533"},
    {"Números y unidades", "cuatro de octubre de dos mil veintiséis", "4 de octubre de 2026"},
    {"Corrección", "borrar eso", "Borra la última frase de este dictado", true},
    {"Plantillas", "plantilla y el nombre", "El texto de la plantilla", true},
};

// The table as an array of {"group", "say", "writes", "effect"} objects, in its order.
base::JsonValue voice_commands_json();

}  // namespace talmora::desktop::commands
