#pragma once
// What the front end is told about the recording job ("grabacion" event) and the
// summary job ("resumen" event), and what recording_status answers.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "talmora/base/json.hpp"

namespace talmora::desktop {

namespace recording {
struct Idle {
  bool operator==(const Idle&) const = default;
};
struct Preparing {
  std::string step;  // "Abriendo la grabación" or "Terminando la transcripción"
  bool operator==(const Preparing&) const = default;
};
struct Transcribing {
  std::string file;
  double done = 0;  // seconds of the recording reached
  std::optional<double> total;
  std::optional<double> eta;  // seconds of work left
  bool waiting = false;       // held back while a dictation runs
  bool operator==(const Transcribing&) const = default;
};
struct Ready {
  std::string file;
  double seconds = 0;
  uint64_t words = 0;
  uint64_t speakers = 0;
  std::optional<std::string> stopped;  // why it stopped before the end
  double done = 0;
  std::string folder;  // where the recording lies: the save dialog opens there
  bool operator==(const Ready&) const = default;
};
// A job that fails or is cancelled leaves the earlier transcript in place: `kept` is
// that transcript's ready state, none when there is no earlier transcript.
struct Failed {
  std::string reason;
  std::optional<Ready> kept;
  bool operator==(const Failed&) const = default;
};
struct Cancelled {
  std::optional<Ready> kept;
  bool operator==(const Cancelled&) const = default;
};
}  // namespace recording

using RecordingState = std::variant<recording::Idle, recording::Preparing, recording::Transcribing,
                                    recording::Ready, recording::Failed, recording::Cancelled>;

namespace summary {
struct Idle {
  bool operator==(const Idle&) const = default;
};
struct Downloading {
  bool operator==(const Downloading&) const = default;
};
struct Starting {
  bool operator==(const Starting&) const = default;
};
struct Working {
  std::string step;
  uint64_t done = 0;
  uint64_t total = 0;
  bool operator==(const Working&) const = default;
};
struct Ready {
  std::vector<std::string> unsupported;  // facts not found in the transcript
  bool operator==(const Ready&) const = default;
};
struct Failed {
  std::string reason;
  bool operator==(const Failed&) const = default;
};
}  // namespace summary

using SummaryState = std::variant<summary::Idle, summary::Downloading, summary::Starting,
                                  summary::Working, summary::Ready, summary::Failed>;

// {"kind": ..., fields in order}; absent optionals and non-finite numbers are null.
base::JsonValue recording_state_json(const RecordingState& state);
base::JsonValue summary_state_json(const SummaryState& state);

}  // namespace talmora::desktop
