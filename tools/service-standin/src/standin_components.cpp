#include "talmora/tools/standin_components.hpp"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "talmora/base/crypto.hpp"
#include "talmora/base/file_io.hpp"
#include "talmora/base/json.hpp"

#ifndef TALMORA_STANDIN_KEY_DIR
#error "TALMORA_STANDIN_KEY_DIR must be set by the build"
#endif
#ifndef TALMORA_STANDIN_COMPONENTS
#error "TALMORA_STANDIN_COMPONENTS must be set by the build"
#endif

namespace talmora::tools {

namespace fs = std::filesystem;

namespace {

// In pieces of 64 KiB this makes 128 pieces with 127 pauses, about 2.5 seconds for each filler
// file.
constexpr std::size_t kBuildFiller = 8 << 20;
// One 64 KiB piece every 20 ms.
constexpr auto kPiecePause = std::chrono::milliseconds(20);

base::JsonValue file_entry(std::string ruta, const std::string& content, std::string digest,
                           bool executable) {
  return base::JsonObject{{"ruta", std::move(ruta)},
                          {"tamano", static_cast<uint64_t>(content.size())},
                          {"sha256", std::move(digest)},
                          {"ejecutable", executable}};
}

}  // namespace

std::unique_ptr<ServiceStandin> standin_with_build_key() {
  auto text = base::read_file(fs::path(TALMORA_STANDIN_KEY_DIR) / "clave.sec");
  if (!text) return nullptr;
  // The key file ends in a newline, which is removed before decoding. If there is nothing but
  // newlines, find_last_not_of gives npos, adding 1 wraps to 0 and the whole text is erased.
  text->erase(text->find_last_not_of('\n') + 1);
  auto key = base::base64_decode(*text);
  sodium_memzero(text->data(), text->size());
  // Checking the size here turns a malformed key into null, where the constructor would throw.
  if (!key || key->size() != crypto_sign_SECRETKEYBYTES) return nullptr;
  return std::make_unique<ServiceStandin>(std::move(*key));
}

std::string serve_component_folders(ServiceStandin& standin, const fs::path& folder,
                                    std::size_t filler) {
  base::JsonObject components;
  std::error_code ec;
  // With the error code, a folder that cannot be opened yields no components instead of an
  // exception. Files lying directly in it are skipped.
  for (const auto& component : fs::directory_iterator(folder, ec)) {
    if (!component.is_directory()) continue;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(component.path(), ec)) {
      if (entry.is_regular_file()) paths.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting keeps the file list the same from run to
    // run.
    std::sort(paths.begin(), paths.end());
    base::JsonArray files;
    for (const auto& path : paths) {
      std::string content = base::read_file(path).value_or("");
      const bool executable =
          (fs::status(path, ec).permissions() & fs::perms::owner_exec) != fs::perms::none;
      std::string ruta = path.lexically_relative(component.path()).generic_string();
      files.push_back(file_entry(std::move(ruta), content, standin.add_file(content), executable));
    }
    std::string padding(filler, '\0');
    // A repeating pattern of 251 bytes that begins 0, 131, 11. It is the same for every component,
    // so they share one digest and one stored file.
    for (std::size_t i = 0; i < padding.size(); ++i) padding[i] = static_cast<char>(i * 131 % 251);
    files.push_back(file_entry("relleno.bin", padding, standin.add_file(padding), false));
    components.emplace_back(
        component.path().filename().string(),
        base::JsonObject{{"version", "prueba"}, {"archivos", std::move(files)}});
  }
  standin.set_between_pieces([] { std::this_thread::sleep_for(kPiecePause); });
  return base::write_json_compact(base::JsonObject{{"componentes", std::move(components)}});
}

std::string serve_build_components(ServiceStandin& standin) {
  return serve_component_folders(standin, TALMORA_STANDIN_COMPONENTS, kBuildFiller);
}

}  // namespace talmora::tools
