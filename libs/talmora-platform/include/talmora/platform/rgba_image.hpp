#pragma once
// An image as rows of straight (not premultiplied) red, green, blue, alpha bytes,
// top row first: what the tray icon is drawn into.

#include <cstdint>
#include <vector>

namespace talmora::platform {

struct RgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes

  bool valid() const { return pixels.size() == size_t{width} * height * 4 && width && height; }
  bool operator==(const RgbaImage&) const = default;
};

}  // namespace talmora::platform
