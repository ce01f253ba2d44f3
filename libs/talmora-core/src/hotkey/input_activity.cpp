#include "talmora/core/hotkey/input_activity.hpp"

namespace talmora::core {

std::atomic<uint64_t> input_activity_count{0};
std::atomic<bool> escape_armed{false};
std::atomic<bool> chord_held{false};

}  // namespace talmora::core
