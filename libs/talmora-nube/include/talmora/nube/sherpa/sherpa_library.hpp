#pragma once
// The sherpa-onnx library as the program uses it: the version our declarations
// describe, and the guard around every call into it, so that a C++ exception thrown
// inside the library becomes an error value instead of ending the program.

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "talmora/base/result.hpp"

namespace talmora::nube {

// The only version whose structs and functions sherpa_c_api.hpp declares.
inline constexpr std::string_view kSherpaVersion = "2.0.3";

// Checks (once per process; later calls repeat the first answer) that the loaded
// library reports kSherpaVersion.
base::Status check_sherpa_library();

// The error for a call into the library that threw: a Spanish text, and `what` (may be
// empty) as its detail for the log.
base::Error sherpa_call_failed(std::string_view what);

// Runs f() (a call into the library) and returns its value, or an error when it threw.
template <class F>
auto sherpa_call(F&& f) -> base::Result<
    std::conditional_t<std::is_void_v<std::invoke_result_t<F>>, void, std::invoke_result_t<F>>> {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
      std::forward<F>(f)();
      return {};
    } else {
      return std::forward<F>(f)();
    }
  } catch (const std::exception& e) {
    return sherpa_call_failed(e.what());
  } catch (...) {
    return sherpa_call_failed({});
  }
}

}  // namespace talmora::nube
