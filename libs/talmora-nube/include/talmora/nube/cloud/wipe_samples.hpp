#pragma once
// Audio is wiped from memory as soon as it is no longer needed.

#include <vector>

namespace talmora::nube {

// Overwrites the samples with zeros and releases their memory.
void wipe_samples(std::vector<float>& samples);

}  // namespace talmora::nube
