/*
 * Checks a model file in order of cost: first against its listing, then by reading it whole and
 * testing its ONNX metadata for the given kind. The first failure is returned.
 */
#include "model_check.hpp"

#include <fstream>

#include "onnx_metadata.hpp"

namespace talmora::archivo::detail {

base::Status verify_model(const nube::ModelFile& model, ModelKind kind) {
  if (auto listed = nube::verify_model_file(model); !listed) return listed;
  std::ifstream in(model.path, std::ios::binary);
  // Sized from the listing, which verify_model_file has just compared with the file; a short read
  // is still an error.
  std::string bytes(static_cast<std::size_t>(model.size), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    return base::error("modelo de hablantes ilegible");
  }
  auto metadata = read_onnx_metadata(bytes);
  if (!metadata) return metadata.error();
  return kind == ModelKind::kSegmentation ? check_segmentation_metadata(*metadata)
                                          : check_voice_print_metadata(*metadata);
}

}  // namespace talmora::archivo::detail
