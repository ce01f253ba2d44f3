/*
 * Holds what callers of the sherpa-onnx library share: the error for a failed call and the check
 * that the loaded library has the version the program needs.
 */
#include "talmora/nube/sherpa/sherpa_library.hpp"

#include "talmora/nube/sherpa/sherpa_c_api.hpp"

namespace talmora::nube {

base::Error sherpa_call_failed(std::string_view what) {
  // The library's own words are English and about its internals: only the log has them.
  return base::library_error("La biblioteca de voz (sherpa-onnx) falló.", std::string(what));
}

namespace {

base::Status probe_version() {
  base::Result<const char*> version = sherpa_call([] { return SherpaOnnxGetVersionStr(); });
  if (!version) return version.error();
  // A string_view must not be built from a null pointer.
  std::string_view found = *version ? std::string_view(*version) : std::string_view();
  if (found == kSherpaVersion) return {};
  return base::error("La biblioteca de voz (sherpa-onnx) tiene la versión «" + std::string(found) +
                     "»; el programa necesita la " + std::string(kSherpaVersion) + ".");
}

}  // namespace

base::Status check_sherpa_library() {
  // Probed on the first call, with concurrent callers waiting for it. A failure is remembered too,
  // until the process ends.
  static const base::Status status = probe_version();
  return status;
}

}  // namespace talmora::nube
