#pragma once
// A model file that sherpa-onnx will read, with the size and SHA-256 it must have.
// sherpa-onnx ends the whole process on some malformed models, so every model is
// verified here before the library sees its path.

#include <cstdint>
#include <filesystem>
#include <string>

#include "talmora/base/result.hpp"

namespace talmora::nube {

struct ModelFile {
  std::string description;  // for messages, e.g. "detección de voz"
  std::filesystem::path path;
  std::uintmax_t size = 0;
  std::string sha256_hex;  // lower-case
};

// Checks that the file exists, is a regular file and has the expected size and digest.
base::Status verify_model_file(const ModelFile& model);

}  // namespace talmora::nube
