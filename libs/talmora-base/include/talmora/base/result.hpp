#pragma once
// Errors as values: an operation returns its result or an Error carrying the
// user-facing text (Spanish where the user sees it) and whether a retry may help.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace talmora::base {

struct Error {
  std::string message;
  bool retry = false;
  // What a library said, in its own words, for the diagnostic log; never shown.
  std::string detail;

  bool operator==(const Error&) const = default;
};

inline Error error(std::string message) {
  return Error{std::move(message), false, {}};
}
inline Error retryable_error(std::string message) {
  return Error{std::move(message), true, {}};
}
// A Spanish text for the user with the library's own text kept for the log.
inline Error library_error(std::string message, std::string detail) {
  return Error{std::move(message), false, std::move(detail)};
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error e) : v_(std::in_place_index<1>, std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error e) : error_(std::move(e)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace talmora::base
