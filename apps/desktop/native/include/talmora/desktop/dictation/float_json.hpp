#pragma once
// Microphone levels and peaks as JSON numbers that the page reads as the float the
// audio code measured.

#include "talmora/base/json.hpp"

namespace talmora::desktop {

// The shortest decimal that reads back as the same 32-bit float, carried as the double
// of that decimal so that the JSON writer prints the same digits (0.0123, not the
// digits of the float's double); null for NaN and infinities.
base::JsonValue float_json(float value);

}  // namespace talmora::desktop
