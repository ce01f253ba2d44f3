/*
 * Checks that a model file is present and has exactly the expected size and SHA-256. Cheap checks
 * come first, so a file of the wrong size is rejected without being read.
 */
#include "talmora/nube/sherpa/model_file.hpp"

#include <fstream>
#include <system_error>
#include <vector>

#include "talmora/base/sha256.hpp"

namespace talmora::nube {

namespace fs = std::filesystem;

namespace {

std::string name_of(const ModelFile& model) {
  return "«" + model.path.filename().string() + "»";
}

base::Error damaged(const ModelFile& model) {
  return base::error("El modelo de " + model.description + " " + name_of(model) +
                     " está dañado o no es el esperado. Reinstale el programa.");
}

}  // namespace

base::Status verify_model_file(const ModelFile& model) {
  std::error_code ec;
  fs::file_status status = fs::status(model.path, ec);
  if (ec || !fs::exists(status)) {
    return base::error("Falta el modelo de " + model.description + " " + name_of(model) +
                       ". Reinstale el programa.");
  }
  if (!fs::is_regular_file(status)) return damaged(model);
  std::uintmax_t size = fs::file_size(model.path, ec);
  if (ec || size != model.size) return damaged(model);

  std::ifstream in(model.path, std::ios::binary);
  if (!in) {
    return base::error("No se pudo leer el modelo de " + model.description + " " + name_of(model) +
                       ".");
  }
  base::Sha256 digest;
  std::vector<char> buffer(1 << 16);
  std::uintmax_t read = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and sets the fail state, yet its bytes still count. A
    // file of 2,327,524 bytes takes 35 full blocks of 65,536 and one of 33,764.
    std::streamsize got = in.gcount();
    if (got <= 0) break;
    read += static_cast<std::uintmax_t>(got);
    digest.update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  // The byte count catches a file whose length changed after the size check.
  if (in.bad() || read != model.size) return damaged(model);
  // The comparison is exact, so the expected digest must use the same letter case as to_hex.
  if (base::to_hex(digest.finish()) != model.sha256_hex) return damaged(model);
  return {};
}

}  // namespace talmora::nube
