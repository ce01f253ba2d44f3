#pragma once
// Screen geometry shared by every backend. Positions and sizes here are physical
// pixels of the virtual screen (not scaled); a monitor's scale factor converts them
// to the logical pixels that windows and pages are laid out in.

#include <cstdint>

namespace talmora::platform {

struct ScreenRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool operator==(const ScreenRect&) const = default;
};

struct PhysicalPoint {
  int32_t x = 0;
  int32_t y = 0;

  bool operator==(const PhysicalPoint&) const = default;
};

struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;

  bool operator==(const PhysicalSize&) const = default;
};

struct MonitorInfo {
  ScreenRect bounds;     // the whole monitor, panels included
  ScreenRect work_area;  // without the panels and docks that reserve space
  double scale = 1.0;    // physical pixels per logical pixel
  bool primary = false;

  bool operator==(const MonitorInfo&) const = default;
};

}  // namespace talmora::platform
