/*
 * Folds speakers that sound alike into final speakers and numbers those by when they are first
 * heard. Speakers are visited from least to most speech, and each may link to the most similar one
 * later in that order. Chains of links form trees, and the root of each tree stands for one
 * cluster. The result gives, for each index in `known`, the number of its cluster.
 */
#include "talmora/archivo/diarize/speaker_clustering.hpp"

#include <algorithm>
#include <compare>
#include <limits>
#include <numeric>

#include "talmora/archivo/diarize/voice_print.hpp"

namespace talmora::archivo {

namespace {

// A speaker with this much speech has a reliable print and is merged only when very alike.
constexpr double kLongSpeakerSeconds = 10.0;
constexpr float kLongSpeakerThreshold = 0.65f;

float similarity(const KnownSpeaker& a, const KnownSpeaker& b) {
  if (a.voice_print.empty() || b.voice_print.empty()) return 0.0f;
  return voice_print_similarity(a.voice_print, b.voice_print);
}

}  // namespace

std::vector<unsigned> cluster_speakers(std::span<const KnownSpeaker> known, float match_threshold,
                                       std::span<const std::optional<double>> first_appearance) {
  const std::size_t n = known.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return known[a].seconds < known[b].seconds;
  });

  // Every link points to a speaker later in `order`, so following links always ends.
  std::vector<std::size_t> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  for (std::size_t p = 0; p < n; ++p) {
    const KnownSpeaker& b = known[order[p]];
    // The speech of the shorter side decides: with a match_threshold of 0.5, a speaker of 4 s
    // links at 0.5 but one of 12 s needs 0.65.
    const float threshold = b.seconds < kLongSpeakerSeconds
                                ? match_threshold
                                : std::max(match_threshold, kLongSpeakerThreshold);
    std::optional<std::pair<std::size_t, float>> best;
    for (std::size_t q = p + 1; q < n; ++q) {
      const float s = similarity(b, known[order[q]]);
      // Written as a negation so that a NaN similarity is dropped too; in the total order below it
      // could rank above every real score.
      if (!(s >= threshold)) continue;
      if (!best || !total_order_less(s, best->second)) best = std::pair{order[q], s};
    }
    if (best) parent[order[p]] = best->first;
  }
  auto root = [&](std::size_t k) {
    while (parent[k] != k) k = parent[k];
    return k;
  };

  struct Cluster {
    std::size_t root;
    double first;
  };
  std::vector<Cluster> clusters;
  for (std::size_t k = 0; k < n; ++k) {
    if (root(k) != k) continue;
    // Infinity marks a cluster with no known appearance, which puts it after those with a finite
    // time. A NaN time fails the comparison and is passed over.
    double first = std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j < n; ++j) {
      if (root(j) == k && j < first_appearance.size() && first_appearance[j] &&
          *first_appearance[j] < first) {
        first = *first_appearance[j];
      }
    }
    clusters.push_back(Cluster{k, first});
  }
  std::stable_sort(clusters.begin(), clusters.end(), [](const Cluster& a, const Cluster& b) {
    return std::strong_order(a.first, b.first) < 0;
  });

  std::vector<unsigned> final_numbers(n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t r = root(k);
    auto it = std::find_if(clusters.begin(), clusters.end(),
                           [&](const Cluster& c) { return c.root == r; });
    // The position after sorting is the final number. If 0 links to 2 and the first appearances
    // are 5, 1 and 9 s, the clusters start at 1 s and 5 s and the result is 1, 0, 1.
    final_numbers[k] = static_cast<unsigned>(it - clusters.begin());
  }
  return final_numbers;
}

}  // namespace talmora::archivo
