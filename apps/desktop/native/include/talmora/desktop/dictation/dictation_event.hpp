#pragma once
// The payload of the "dictation" event: what dictation tells the front end's windows
// about the engine, the current dictation and armed and long texts. In JSON it is one
// object whose first key is "kind" (the variant's name), then the variant's fields.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "talmora/base/json.hpp"

namespace talmora::desktop {

namespace ev {
struct EngineDownloading {};
struct EngineLoading {};
struct EngineReady {
  std::string name;
  uint64_t ms = 0;
};
struct EngineFailed {
  std::string reason;
};
struct PermissionNeeded {};
struct MicrophoneFailed {
  std::string reason;
};
struct Listening {
  std::string device;
};
struct Level {
  float value = 0;  // written as null when not finite
};
struct Provisional {
  std::string text;
};
struct Transcribing {};
struct NoVoice {};
struct CloudFailed {
  std::string reason;  // "sinConexion" or "servicio"
};
struct UpdateRequired {};
struct Busy {};
struct FocusLost {};
struct MicrophoneLost {};
struct Elevated {};
// The words cap left out words of the service's text that the audio could not hold.
struct WordsOmitted {
  uint64_t count = 0;
};
struct Stopped {
  uint64_t typed_chars = 0;
  uint64_t terms_to_review = 0;
};
struct Paused {
  bool paused = false;
};
struct TextArmed {
  bool armed = false;
  bool constancia = false;
};
struct TextWritten {
  bool constancia = false;
};
struct TextRefused {
  std::string reason;
  bool constancia = false;
};
struct LongArmed {
  bool armed = false;
  uint64_t written = 0;
  uint64_t total = 0;
};
struct LongProgress {
  uint64_t written = 0;
  uint64_t total = 0;
};
struct LongPaused {
  uint64_t written = 0;
  uint64_t total = 0;
  std::string reason;
};
struct LongDone {
  uint64_t total = 0;
};
}  // namespace ev

using DictationEvent =
    std::variant<ev::EngineDownloading, ev::EngineLoading, ev::EngineReady, ev::EngineFailed,
                 ev::PermissionNeeded, ev::MicrophoneFailed, ev::Listening, ev::Level,
                 ev::Provisional, ev::Transcribing, ev::NoVoice, ev::CloudFailed,
                 ev::UpdateRequired, ev::Busy, ev::FocusLost, ev::MicrophoneLost, ev::Elevated,
                 ev::WordsOmitted, ev::Stopped, ev::Paused, ev::TextArmed, ev::TextWritten,
                 ev::TextRefused, ev::LongArmed, ev::LongProgress, ev::LongPaused, ev::LongDone>;

// The camelCase name of the variant ("engineReady", "stopped", ...).
std::string_view dictation_event_kind(const DictationEvent& event);

// True for the kinds that keep the bubble on screen after the dictation ends:
// noVoice, cloudFailed, updateRequired, busy, focusLost, microphoneLost, elevated,
// wordsOmitted.
bool is_notice(const DictationEvent& event);

base::JsonValue dictation_event_json(const DictationEvent& event);

}  // namespace talmora::desktop
