#pragma once
// The final speaker numbers of a recording: known speakers whose voice prints are alike
// are merged, always into one who has spoken at least as long, and the clusters are
// numbered in the order in which they first speak in the transcript.

#include <optional>
#include <span>
#include <vector>

#include "talmora/archivo/diarize/known_speaker.hpp"

namespace talmora::archivo {

// `first_appearance[k]` is the start (seconds) of the first transcript paragraph of known
// speaker k, or nothing. Returns one final number per known speaker (0-based, no gaps).
std::vector<unsigned> cluster_speakers(std::span<const KnownSpeaker> known, float match_threshold,
                                       std::span<const std::optional<double>> first_appearance);

}  // namespace talmora::archivo
