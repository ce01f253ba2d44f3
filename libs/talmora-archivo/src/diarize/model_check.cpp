#include "model_check.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "onnx_metadata.hpp"
#include "talmora/base/sha256.hpp"

namespace talmora::archivo::detail {

base::Status verify_model(const ModelFile& model, ModelKind kind) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(model.path, ec);
  if (ec || size != model.size) {
    return base::error("modelo de hablantes ausente o de tamaño inesperado");
  }
  std::ifstream in(model.path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    return base::error("modelo de hablantes ilegible");
  }
  std::string expected = model.sha256;
  std::transform(expected.begin(), expected.end(), expected.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (base::to_hex(base::sha256(bytes)) != expected) {
    return base::error("modelo de hablantes dañado");
  }
  auto metadata = read_onnx_metadata(bytes);
  if (!metadata) return metadata.error();
  return kind == ModelKind::kSegmentation ? check_segmentation_metadata(*metadata)
                                          : check_voice_print_metadata(*metadata);
}

}  // namespace talmora::archivo::detail
