#include "talmora/nube/sherpa/sherpa_library.hpp"

#include "talmora/nube/sherpa/sherpa_c_api.hpp"

namespace talmora::nube {

base::Error sherpa_call_failed(std::string_view what) {
  std::string message = "La biblioteca de voz (sherpa-onnx) falló";
  if (!what.empty()) {
    message += ": ";
    message += what;
  }
  message += ".";
  return base::error(std::move(message));
}

namespace {

base::Status probe_version() {
  base::Result<const char*> version = sherpa_call([] { return SherpaOnnxGetVersionStr(); });
  if (!version) return version.error();
  std::string_view found = *version ? std::string_view(*version) : std::string_view();
  if (found == kSherpaVersion) return {};
  return base::error("La biblioteca de voz (sherpa-onnx) tiene la versión «" + std::string(found) +
                     "»; el programa necesita la " + std::string(kSherpaVersion) + ".");
}

}  // namespace

base::Status check_sherpa_library() {
  static const base::Status status = probe_version();
  return status;
}

}  // namespace talmora::nube
