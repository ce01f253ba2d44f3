/*
 * Turns the recording and summary states into JSON objects. Each object starts with a "kind"
 * member that names the variant's alternative, followed by that alternative's own fields.
 * std::visit picks the overload, so an alternative added to either variant needs one here before
 * the code compiles. Absent values are written as null instead of being left out, so a reader
 * finds the same keys for a given kind.
 */
#include "talmora/desktop/grabacion/job_states.hpp"

#include <cmath>

namespace talmora::desktop {
namespace {

using base::JsonObject;
using base::JsonValue;

// JSON has no NaN or infinity, so a value that is not finite is written as null.
JsonValue number(double value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

JsonValue number(const std::optional<double>& value) {
  return value ? number(*value) : JsonValue(nullptr);
}

JsonValue text(const std::optional<std::string>& value) {
  return value ? JsonValue(*value) : JsonValue(nullptr);
}

// Callers append their fields to this object, so "kind" stays the first member.
JsonObject kind(const char* name) {
  return JsonObject{{"kind", name}};
}

struct RecordingJson {
  JsonValue operator()(const recording::Idle&) const { return kind("idle"); }
  JsonValue operator()(const recording::Preparing& s) const {
    auto o = kind("preparing");
    o.emplace_back("step", s.step);
    return o;
  }
  JsonValue operator()(const recording::Transcribing& s) const {
    auto o = kind("transcribing");
    o.emplace_back("file", s.file);
    o.emplace_back("done", number(s.done));
    o.emplace_back("total", number(s.total));
    o.emplace_back("eta", number(s.eta));
    o.emplace_back("waiting", s.waiting);
    return o;
  }
  JsonValue operator()(const recording::Ready& s) const {
    auto o = kind("ready");
    o.emplace_back("file", s.file);
    o.emplace_back("seconds", number(s.seconds));
    o.emplace_back("words", s.words);
    o.emplace_back("speakers", s.speakers);
    o.emplace_back("stopped", text(s.stopped));
    o.emplace_back("done", number(s.done));
    o.emplace_back("folder", s.folder);
    return o;
  }
  JsonValue operator()(const recording::Failed& s) const {
    auto o = kind("failed");
    o.emplace_back("reason", s.reason);
    o.emplace_back("kept", kept(s.kept));
    return o;
  }
  JsonValue operator()(const recording::Cancelled& s) const {
    auto o = kind("cancelled");
    o.emplace_back("kept", kept(s.kept));
    return o;
  }
  // Reuses the Ready overload, so the kept transcript is a nested object with its own
  // "kind":"ready". The nesting ends there, because Ready writes no "kept" member.
  JsonValue kept(const std::optional<recording::Ready>& ready) const {
    return ready ? (*this)(*ready) : JsonValue(nullptr);
  }
};

struct SummaryJson {
  JsonValue operator()(const summary::Idle&) const { return kind("idle"); }
  JsonValue operator()(const summary::Downloading&) const { return kind("downloading"); }
  JsonValue operator()(const summary::Starting&) const { return kind("starting"); }
  JsonValue operator()(const summary::Working& s) const {
    auto o = kind("working");
    o.emplace_back("step", s.step);
    o.emplace_back("done", s.done);
    o.emplace_back("total", s.total);
    return o;
  }
  JsonValue operator()(const summary::Ready& s) const {
    auto o = kind("ready");
    // With no unsupported facts this is still written, as an empty array and not as null.
    base::JsonArray facts;
    for (const auto& fact : s.unsupported) facts.emplace_back(fact);
    o.emplace_back("unsupported", std::move(facts));
    return o;
  }
  JsonValue operator()(const summary::Failed& s) const {
    auto o = kind("failed");
    o.emplace_back("reason", s.reason);
    return o;
  }
};

}  // namespace

// Only reads the state: set_recording_state builds its payload here before it moves the state into
// storage.
base::JsonValue recording_state_json(const RecordingState& state) {
  return std::visit(RecordingJson{}, state);
}

base::JsonValue summary_state_json(const SummaryState& state) {
  return std::visit(SummaryJson{}, state);
}

}  // namespace talmora::desktop
