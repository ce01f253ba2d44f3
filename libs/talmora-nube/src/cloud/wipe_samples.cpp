/*
 * Overwrites the samples, then empties the vector; wiping comes first because it needs the size.
 */
#include "talmora/nube/cloud/wipe_samples.hpp"

#include "talmora/base/secret.hpp"

namespace talmora::nube {

void wipe_samples(std::vector<float>& samples) {
  base::wipe_memory(samples.data(), samples.size() * sizeof(float));
  samples.clear();
  samples.shrink_to_fit();
}

}  // namespace talmora::nube
