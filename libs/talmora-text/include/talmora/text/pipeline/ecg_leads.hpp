#pragma once
// The limb leads of the electrocardiogram said as numbers before an augmented lead ("en dos
// tres y aVF" is "en DII, DIII y aVF"). Pure, safe from any thread.

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// "uno", "dos" and "tres" said one after another and closed by aVF, aVL or aVR, with or
// without "y" before it, become DI, DII and DIII separated by commas. Without the augmented
// lead the numbers stay as said. Runs after the number step.
Tokens write_ecg_leads(Tokens tokens);

}  // namespace talmora::text
