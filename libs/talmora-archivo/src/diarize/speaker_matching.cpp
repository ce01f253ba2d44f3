/*
 * Gives the speakers of one window, which carry labels local to that window, their numbers in the
 * running list `known`. Segments are grouped by label, the speaker with the most speech is matched
 * first, and each number given is put in `taken` so that later speakers of the window avoid it. A
 * match may refine the known speaker's print, and a voice without a match may be appended. Numbers
 * are indexes into `known`, so its entries must keep their places between windows.
 */
#include "talmora/archivo/diarize/speaker_matching.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "talmora/archivo/diarize/voice_print.hpp"

namespace talmora::archivo {

namespace {

constexpr std::size_t kVoicePrintSamples = 960000;  // 60 seconds at 16 kHz
constexpr double kSampleRate = 16000.0;
// Below this much speech a window speaker's print is too poor to found or move a speaker.
constexpr double kMinSecondsToMerge = 1.5;

// Seconds to a sample index, truncated; NaN and negatives give 0, huge values the maximum.
std::size_t to_index(double seconds) {
  // std::max returns its first argument when that is NaN, so NaN gets through here and is caught
  // by the next test.
  const double v = std::max(seconds, 0.0) * kSampleRate;
  if (std::isnan(v) || v <= 0) return 0;
  // Converting a double beyond the range of size_t is undefined, so such values are clamped before
  // the cast.
  if (v >= static_cast<double>(std::numeric_limits<std::size_t>::max())) {
    return std::numeric_limits<std::size_t>::max();
  }
  return static_cast<std::size_t>(v);
}

bool contains(std::span<const unsigned> taken, unsigned k) {
  return std::find(taken.begin(), taken.end(), k) != taken.end();
}

struct Candidate {
  unsigned number;
  float similarity;
};

// The most similar of the known speakers that `eligible` lets through; ties go to the
// higher number.
template <class Eligible>
std::optional<Candidate> best_known_speaker(const std::vector<KnownSpeaker>& known,
                                            std::span<const float> print, Eligible eligible) {
  std::optional<Candidate> best;
  for (unsigned k = 0; k < known.size(); ++k) {
    if (!eligible(k)) continue;
    float s = voice_print_similarity(known[k].voice_print, print);
    if (!best || !total_order_less(s, best->similarity)) {
      best = Candidate{k, s};
    }
  }
  return best;
}

void merge_into(KnownSpeaker& target, std::vector<float> print, double seconds) {
  // Each print counts by its seconds of speech: 6 s known and 2 s new give weights of 0.75 and
  // 0.25.
  const double total = seconds + target.seconds;
  const float wc = static_cast<float>(target.seconds / total);
  const float ww = static_cast<float>(seconds / total);
  const std::size_t n = std::min(target.voice_print.size(), print.size());
  std::vector<float> merged(n);
  for (std::size_t i = 0; i < n; ++i) merged[i] = wc * target.voice_print[i] + ww * print[i];
  // An average of two unit vectors is usually shorter than one, and the similarity is a plain dot
  // product that expects unit length.
  normalise_voice_print(merged);
  target.voice_print = std::move(merged);
  target.seconds = total;
}

}  // namespace

std::vector<WindowSpeaker> group_window_speakers(std::span<const WindowSegment> segments) {
  std::vector<WindowSpeaker> speakers;
  for (const WindowSegment& seg : segments) {
    const double start = seg.start;
    const double end = seg.end;
    auto it = std::find_if(speakers.begin(), speakers.end(),
                           [&](const WindowSpeaker& w) { return w.label == seg.label; });
    if (it == speakers.end()) {
      speakers.push_back(WindowSpeaker{seg.label, end - start, {{start, end}}});
    } else {
      it->seconds += end - start;
      it->segments.emplace_back(start, end);
    }
  }
  // Most speech first, so the speakers with the most to go on choose their numbers before the
  // others. Equal times keep their order of appearance.
  std::stable_sort(
      speakers.begin(), speakers.end(),
      [](const WindowSpeaker& a, const WindowSpeaker& b) { return a.seconds > b.seconds; });
  return speakers;
}

// Joins the speaker's segments from longest to shortest, so the audio is not in time order. The
// limit is tested only before a segment is added and segments are not split: 40 s and 30 s give 70
// s. Indexes past the window are clamped to its end.
std::vector<float> gather_voice_print_audio(std::span<const float> window,
                                            const WindowSpeaker& speaker) {
  auto longest_first = speaker.segments;
  std::stable_sort(longest_first.begin(), longest_first.end(), [](const auto& a, const auto& b) {
    return a.second - a.first > b.second - b.first;
  });
  std::vector<float> audio;
  for (const auto& [start, end] : longest_first) {
    if (audio.size() >= kVoicePrintSamples) break;
    const std::size_t first = std::min(window.size(), to_index(start));
    const std::size_t last = std::min(window.size(), to_index(end));
    if (first < last) {
      audio.insert(audio.end(), window.begin() + static_cast<std::ptrdiff_t>(first),
                   window.begin() + static_cast<std::ptrdiff_t>(last));
    }
  }
  return audio;
}

// Returns the index in `known` for one window speaker, and may merge into that entry or append a
// new one. `taken` holds the numbers already given in this window.
unsigned match_window_speaker(std::vector<KnownSpeaker>& known, const DiarizerOptions& options,
                              std::span<const unsigned> taken, double seconds,
                              std::optional<std::vector<float>> voice_print) {
  // A speaker count that is unset or zero means no limit. When `full` is true, `known` has at
  // least one entry, which the size() - 1 below relies on.
  const bool full = options.speaker_count.has_value() && *options.speaker_count > 0 &&
                    known.size() >= *options.speaker_count;
  auto outside_taken = [&](unsigned k) { return !contains(taken, k); };
  auto append = [&](std::vector<float> print, double secs) {
    known.push_back(KnownSpeaker{std::move(print), secs});
    return static_cast<unsigned>(known.size() - 1);
  };

  // Without a print there is nothing to compare, so the newest speaker not yet taken is used. If
  // all are taken, the last one is reused at the limit; otherwise an entry with an empty print and
  // no seconds is added.
  if (!voice_print) {
    for (unsigned k = static_cast<unsigned>(known.size()); k-- > 0;) {
      if (outside_taken(k)) return k;
    }
    if (full) return static_cast<unsigned>(known.size() - 1);
    return append({}, 0.0);
  }

  std::optional<Candidate> candidate = best_known_speaker(known, *voice_print, outside_taken);
  // At the limit with every number taken, two labels of one window have to share a known speaker.
  if (!candidate && full && !known.empty()) {
    candidate = best_known_speaker(known, *voice_print, [](unsigned) { return true; });
  }
  if (!candidate) {
    return append(std::move(*voice_print), seconds);
  }
  // Too little speech takes the nearest number even below match_threshold, and leaves the known
  // print and seconds as they were.
  if (seconds < kMinSecondsToMerge) {
    return candidate->number;
  }
  // At the limit no speaker can be added, so the nearest one absorbs this voice however low the
  // similarity.
  if (candidate->similarity >= options.match_threshold || full) {
    merge_into(known[candidate->number], std::move(*voice_print), seconds);
    return candidate->number;
  }
  return append(std::move(*voice_print), seconds);
}

std::vector<SpeakerTurn> assign_window_speakers(std::vector<KnownSpeaker>& known,
                                                const DiarizerOptions& options,
                                                std::span<const WindowSegment> segments,
                                                double offset, const VoicePrintFn& voice_print) {
  std::vector<WindowSpeaker> speakers = group_window_speakers(segments);
  std::vector<std::pair<int32_t, unsigned>> numbers;
  std::vector<unsigned> taken;
  for (const WindowSpeaker& w : speakers) {
    // The order matters: each call may change `known`, and the next one must see this number in
    // `taken`.
    unsigned k = match_window_speaker(known, options, taken, w.seconds, voice_print(w));
    taken.push_back(k);
    numbers.emplace_back(w.label, k);
  }
  std::vector<SpeakerTurn> turns;
  turns.reserve(segments.size());
  for (const WindowSegment& seg : segments) {
    // The groups were built from these same segments, so every label is found. Turns keep the
    // order of the segments, not that of the matching.
    auto it = std::find_if(numbers.begin(), numbers.end(),
                           [&](const auto& n) { return n.first == seg.label; });
    turns.push_back(SpeakerTurn{offset + static_cast<double>(seg.start),
                                offset + static_cast<double>(seg.end), it->second});
  }
  return turns;
}

void sort_turns(std::vector<SpeakerTurn>& turns) {
  // strong_order also ranks NaN, which a plain < would not do consistently, as the sort requires.
  std::stable_sort(turns.begin(), turns.end(), [](const SpeakerTurn& a, const SpeakerTurn& b) {
    return std::strong_order(a.start, b.start) < 0;
  });
}

}  // namespace talmora::archivo
