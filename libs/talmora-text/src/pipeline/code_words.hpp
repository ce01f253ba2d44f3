#pragma once
// The words that announce a code said in groups or spelled out ("teléfono", "placa"), from
// the built-in list (lists/palabras_de_codigo.txt), with their marks: "teléfono" for phone
// numbers, "letras" for codes that are also spelled letter by letter.

#include "list_words.hpp"

namespace talmora::text {

const ListWords& code_words();

}  // namespace talmora::text
