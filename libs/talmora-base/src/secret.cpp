/*
 * Keeps a value in memory and zeroes its bytes before letting go of them. Assignment wipes the old
 * value first, and a move copies the value and then wipes the source, so no copy stays behind.
 */
#include "talmora/base/secret.hpp"

#include <sodium.h>

namespace talmora::base {

void wipe_memory(void* data, std::size_t size) {
  if (data && size) sodium_memzero(data, size);
}

void Secret::wipe() {
  wipe_memory(value_.data(), value_.size());
  value_.clear();
}

Secret& Secret::operator=(const Secret& other) {
  if (this != &other) {
    wipe();
    value_ = other.value_;
  }
  return *this;
}

Secret::Secret(Secret&& other) noexcept : value_(other.value_) {
  other.wipe();
}

Secret& Secret::operator=(Secret&& other) noexcept {
  if (this != &other) {
    wipe();
    value_ = other.value_;
    other.wipe();
  }
  return *this;
}

Secret::~Secret() {
  wipe();
}

}  // namespace talmora::base
