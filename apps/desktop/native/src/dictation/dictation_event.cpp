/*
 * Turns a DictationEvent variant into a JSON object and picks out the events that count as
 * notices. dictation_event_json writes "kind" first, looked up in a table by the variant's index,
 * then appends the members that fields builds for the active alternative. The JSON names are
 * written by hand, so a change to an alternative's data has to be carried into fields as well. The
 * code keeps no state of its own.
 */
#include "talmora/desktop/dictation/dictation_event.hpp"

#include <array>
#include <type_traits>

#include "talmora/desktop/dictation/float_json.hpp"

namespace talmora::desktop {

namespace {

// Indexed by event.index(), so the names must stand in the order in which DictationEvent declares
// its alternatives: "engineReady", the third name, goes with index 2. The size comes from the
// variant. A surplus name does not compile, but a forgotten one leaves an empty view at the end,
// and a swapped pair still compiles.
constexpr std::array<std::string_view, std::variant_size_v<DictationEvent>> kKinds = {
    "engineDownloading", "engineLoading", "engineReady",    "engineFailed", "permissionNeeded",
    "microphoneFailed",  "listening",     "level",          "provisional",  "transcribing",
    "noVoice",           "cloudFailed",   "updateRequired", "busy",         "focusLost",
    "microphoneLost",    "elevated",      "wordsOmitted",   "stopped",      "paused",
    "textArmed",         "textWritten",   "textRefused",    "longArmed",    "longProgress",
    "longPaused",        "longDone"};

base::JsonValue count(uint64_t n) {
  return base::JsonValue(n);
}

// The branch is chosen at compile time for the type T, and the others are discarded, which is why
// they may name fields that T does not have.
base::JsonObject fields(const DictationEvent& event) {
  return std::visit(
      [](const auto& e) -> base::JsonObject {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, ev::EngineReady>) {
          return {{"name", e.name}, {"ms", count(e.ms)}};
        } else if constexpr (std::is_same_v<T, ev::EngineFailed> ||
                             std::is_same_v<T, ev::MicrophoneFailed> ||
                             std::is_same_v<T, ev::CloudFailed>) {
          return {{"reason", e.reason}};
        } else if constexpr (std::is_same_v<T, ev::Listening>) {
          return {{"device", e.device}};
        } else if constexpr (std::is_same_v<T, ev::Level>) {
          return {{"value", float_json(e.value)}};
        } else if constexpr (std::is_same_v<T, ev::Provisional>) {
          return {{"text", e.text}};
        } else if constexpr (std::is_same_v<T, ev::WordsOmitted>) {
          return {{"count", count(e.count)}};
        } else if constexpr (std::is_same_v<T, ev::Stopped>) {
          return {{"typedChars", count(e.typed_chars)},
                  {"termsToReview", count(e.terms_to_review)}};
        } else if constexpr (std::is_same_v<T, ev::Paused>) {
          return {{"paused", e.paused}};
        } else if constexpr (std::is_same_v<T, ev::TextArmed>) {
          return {{"armed", e.armed}, {"constancia", e.constancia}};
        } else if constexpr (std::is_same_v<T, ev::TextWritten>) {
          return {{"constancia", e.constancia}};
        } else if constexpr (std::is_same_v<T, ev::TextRefused>) {
          return {{"reason", e.reason}, {"constancia", e.constancia}};
        } else if constexpr (std::is_same_v<T, ev::LongArmed>) {
          return {{"armed", e.armed}, {"written", count(e.written)}, {"total", count(e.total)}};
        } else if constexpr (std::is_same_v<T, ev::LongProgress>) {
          return {{"written", count(e.written)}, {"total", count(e.total)}};
        } else if constexpr (std::is_same_v<T, ev::LongPaused>) {
          return {{"written", count(e.written)}, {"total", count(e.total)}, {"reason", e.reason}};
        } else if constexpr (std::is_same_v<T, ev::LongDone>) {
          return {{"total", count(e.total)}};
        } else {
          // A new alternative with fields but no branch, or an empty one that gains its first
          // field, stops the build here instead of being sent without its data.
          static_assert(std::is_empty_v<T>, "every variant with fields is written above");
          return {};
        }
      },
      event);
}

}  // namespace

std::string_view dictation_event_kind(const DictationEvent& event) {
  return kKinds[event.index()];
}

// emit_dictation_event raises notice_shown for the events listed here, so adding one changes that
// flag too. CloudFailed is in the list, while EngineFailed and MicrophoneFailed are not.
bool is_notice(const DictationEvent& event) {
  return std::holds_alternative<ev::NoVoice>(event) ||
         std::holds_alternative<ev::CloudFailed>(event) ||
         std::holds_alternative<ev::UpdateRequired>(event) ||
         std::holds_alternative<ev::Busy>(event) || std::holds_alternative<ev::FocusLost>(event) ||
         std::holds_alternative<ev::MicrophoneLost>(event) ||
         std::holds_alternative<ev::Elevated>(event) ||
         std::holds_alternative<ev::WordsOmitted>(event);
}

base::JsonValue dictation_event_json(const DictationEvent& event) {
  base::JsonObject object;
  object.emplace_back("kind", std::string(dictation_event_kind(event)));
  // The object returned by fields is a temporary that lives until the loop ends, so its members
  // can be moved out.
  for (auto& member : fields(event)) object.push_back(std::move(member));
  return object;
}

}  // namespace talmora::desktop
