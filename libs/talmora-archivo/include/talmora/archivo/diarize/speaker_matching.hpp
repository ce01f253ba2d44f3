#pragma once
// How the speakers of one diarized window are given known-speaker numbers. This is the
// part of the diarizer that needs no model: the library's segments and the voice prints
// come in, the list of known speakers is updated, and the window's turns come out.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "talmora/archivo/diarize/known_speaker.hpp"

namespace talmora::archivo {

// One segment as the library returns it for a window: seconds from the window's start.
struct WindowSegment {
  float start = 0;
  float end = 0;
  int32_t label = 0;  // meaningful inside the window only
};

// All segments of one label in a window, in the library's order.
struct WindowSpeaker {
  int32_t label = 0;
  double seconds = 0;
  std::vector<std::pair<double, double>> segments;
};

// Groups segments by label in order of first appearance, then orders the groups by
// speech seconds, most first (stable).
std::vector<WindowSpeaker> group_window_speakers(std::span<const WindowSegment> segments);

// The audio that goes into a window speaker's voice print: its longest segments first,
// whole, until 60 seconds (960,000 samples) have been gathered.
std::vector<float> gather_voice_print_audio(std::span<const float> window,
                                            const WindowSpeaker& speaker);

// Gives the window speaker a known-speaker number, adding a speaker or merging the voice
// print into one as the rules of the diarizer say. `taken` holds the numbers already
// given to other speakers of the same window.
unsigned match_window_speaker(std::vector<KnownSpeaker>& known, const DiarizerOptions& options,
                              std::span<const unsigned> taken, double seconds,
                              std::optional<std::vector<float>> voice_print);

// Computes a window speaker's unit-length voice print, or nothing.
using VoicePrintFn = std::function<std::optional<std::vector<float>>(const WindowSpeaker&)>;

// The turns of one window whose first sample is `offset` seconds into the recording,
// in the segments' order.
std::vector<SpeakerTurn> assign_window_speakers(std::vector<KnownSpeaker>& known,
                                                const DiarizerOptions& options,
                                                std::span<const WindowSegment> segments,
                                                double offset, const VoicePrintFn& voice_print);

// Orders turns by start time (stable, total order of floating-point values).
void sort_turns(std::vector<SpeakerTurn>& turns);

}  // namespace talmora::archivo
