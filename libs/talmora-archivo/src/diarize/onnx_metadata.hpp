#pragma once
// Reads the metadata of an ONNX model from its bytes without running it, and checks that a
// model carries what the diarization library reads from it. The library ends the process
// (or crashes) on a model that lacks these keys, so a model is checked here first.

#include <map>
#include <string>
#include <string_view>

#include "talmora/base/result.hpp"

namespace talmora::archivo::detail {

using OnnxMetadata = std::map<std::string, std::string, std::less<>>;

// The model's key/value metadata. Fails on bytes that are not a whole ONNX model
// (cut short, not protocol buffers, no graph).
base::Result<OnnxMetadata> read_onnx_metadata(std::string_view bytes);

// A pyannote segmentation model at 16 kHz with a window and powerset that the library
// handles.
base::Status check_segmentation_metadata(const OnnxMetadata& metadata);
// A voice-print model at 16 kHz of a framework the library knows.
base::Status check_voice_print_metadata(const OnnxMetadata& metadata);

}  // namespace talmora::archivo::detail
