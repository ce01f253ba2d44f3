#pragma once
// A secret text (an access token): it can be handed to the code that sends it, but it
// has no stream output, and its memory is wiped when it goes.

#include <string>
#include <string_view>

namespace talmora::base {

class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string value) : value_(std::move(value)) {}
  Secret(const Secret& other) : value_(other.value_) {}
  Secret& operator=(const Secret& other);
  Secret(Secret&& other) noexcept;
  Secret& operator=(Secret&& other) noexcept;
  ~Secret();

  // Only for the one place that puts the secret on the wire.
  std::string_view reveal() const { return value_; }
  bool empty() const { return value_.empty(); }

 private:
  void wipe();
  std::string value_;
};

// Wipes a buffer (audio, secrets) so the compiler cannot drop the write.
void wipe_memory(void* data, std::size_t size);

}  // namespace talmora::base
