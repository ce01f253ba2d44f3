#pragma once
// Verifies a speaker model file before the diarization library loads it: its size and
// SHA-256 as listed, and the metadata that the library reads.

#include "talmora/archivo/diarize/diarizer.hpp"
#include "talmora/base/result.hpp"

namespace talmora::archivo::detail {

enum class ModelKind { kSegmentation, kVoicePrint };

base::Status verify_model(const nube::ModelFile& model, ModelKind kind);

}  // namespace talmora::archivo::detail
