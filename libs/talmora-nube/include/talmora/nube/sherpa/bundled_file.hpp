#pragma once
// Files shipped with the program (the VAD model, the sherpa-onnx libraries) are
// installed beside its executable. A program run from the build tree finds them in
// the folders the build was configured with instead.

#include <filesystem>
#include <optional>
#include <string_view>

namespace talmora::nube {

// The path of the shipped file `name`: beside the executable when it is there, else in
// the build's folders; none when neither holds it.
std::optional<std::filesystem::path> find_bundled_file(std::string_view name);

}  // namespace talmora::nube
