#pragma once
// A fixture for the component tests: an App over a fresh local data folder, a
// manual clock, an event recorder, the service stand-in on 127.0.0.1 and a
// Components state pointed at it; plus helpers to write download lists.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "talmora/base/clock.hpp"
#include "talmora/base/json.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/componentes/componentes.hpp"
#include "talmora/desktop/event_sink.hpp"
#include "talmora/tools/service_standin.hpp"

namespace talmora::desktop::test_support {

namespace fs = std::filesystem;

inline constexpr char kSupport[] = "soporte@norquill.example";

// Keeps events in the order they arrive. The mutex is needed because the installer thread can emit
// while the test thread reads.
class RecordingSink final : public EventSink {
 public:
  void emit_all(std::string_view event, const base::JsonValue& payload) override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), payload});
  }
  // The target is dropped, so targeted and broadcast events end up in the same record.
  void emit_to(std::string_view, std::string_view event, const base::JsonValue& payload) override {
    emit_all(event, payload);
  }

  // The compact JSON of every "componentes" payload, in order.
  std::vector<std::string> component_events() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [event, payload] : events_) {
      if (event == "componentes") out.push_back(base::write_json_compact(payload));
    }
    return out;
  }
  // Gives the bare payloads of one component: ["hablantes",{"kind":"ready"}] becomes
  // {"kind":"ready"}. The prefix goes up to the comma, and the final bracket is cut by the extra 1
  // in the length.
  std::vector<std::string> component_events(std::string_view name) const {
    std::vector<std::string> out;
    std::string prefix = "[" + base::json_quote(name) + ",";
    for (auto& e : component_events()) {
      if (e.starts_with(prefix))
        out.push_back(e.substr(prefix.size(), e.size() - prefix.size() - 1));
    }
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, base::JsonValue>> events_;
};

// A manual clock whose sleeps return at once after moving the time on by their
// length; it records every sleep. For code whose pauses the test checks, not waits.
class SleepRecordingClock final : public base::ManualClock {
 public:
  bool sleep_for(Duration d, std::stop_token stop = {}) override {
    // A sleep that is already cancelled is neither recorded nor moves the time on.
    if (stop.stop_requested()) return false;
    {
      // The lock covers only the vector and is released before advance runs.
      std::lock_guard lock(mutex_);
      sleeps_.push_back(d);
    }
    advance(d);
    return true;
  }
  std::vector<Duration> sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    sleeps_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Duration> sleeps_;
};

struct ListedFile {
  std::string ruta;
  std::string content;
  std::optional<uint64_t> tamano;     // the content's size when absent
  std::optional<std::string> sha256;  // the content's digest when absent
  bool ejecutable = false;            // listed only when true
};

struct ListedComponent {
  std::string name;
  std::string version;
  std::vector<ListedFile> files;
};

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // A slash in a parameterised test's name would otherwise split the folder name into nested
    // folders.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    // The process id and the test's name keep test processes that run side by side out of each
    // other's folders.
    root_ = fs::temp_directory_path() / ("talmora-comp-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(root_);
    fs::create_directories(root_);
    app_.paths.local_dir = root_ / "local";
    app_.paths.data_dir = root_ / "data";
    app_.events = &sink_;
    app_.clock = &clock_;
    components_ = std::make_unique<Components>(
        ComponentService{standin_.api_base(), standin_.public_key_base64(), kSupport});
    app_.components = components_.get();
  }

  void TearDown() override {
    // Components goes first, because destroying it stops and joins a running installer, which
    // could otherwise still write into the folder being removed. The error_code overload keeps a
    // failed removal from throwing.
    components_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path components_dir() const { return root_ / "local" / "componentes"; }
  fs::path version_dir(std::string_view name, std::string_view version) const {
    return components_dir() / std::string(name) / std::string(version);
  }

  static void put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static std::optional<std::string> get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file gives nullopt and an empty one gives "", so comparing with "" also proves
    // that the file exists.
    if (!in) return std::nullopt;
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
  }

  // The `datos` text of a list, and the files served for it.
  std::string list_datos(const std::vector<ListedComponent>& components) {
    base::JsonObject by_name;
    for (const auto& c : components) {
      base::JsonArray files;
      for (const auto& f : c.files) {
        std::string digest = f.sha256 ? *f.sha256 : standin_.add_file(f.content);
        if (f.sha256) standin_.add_file_as(*f.sha256, f.content);
        base::JsonObject file{
            {"ruta", f.ruta}, {"tamano", f.tamano.value_or(f.content.size())}, {"sha256", digest}};
        if (f.ejecutable) file.emplace_back("ejecutable", true);
        files.push_back(std::move(file));
      }
      by_name.emplace_back(c.name, base::JsonObject{{"version", c.version}, {"archivos", files}});
    }
    return base::write_json_pretty(base::JsonObject{{"componentes", by_name}});
  }
  void serve_list(const std::vector<ListedComponent>& components) {
    standin_.set_list(list_datos(components));
  }

  std::string status_of(std::string_view name) {
    // "none" means that no status has been set yet, which differs from every JSON status text.
    auto s = component_status(app_, name);
    return s ? base::write_json_compact(component_status_json(*s)) : "none";
  }

  fs::path root_;
  SleepRecordingClock clock_;
  RecordingSink sink_;
  tools::ServiceStandin standin_;
  App app_;
  // Declared last, so it is destroyed before the members that app_ points it to, even if TearDown
  // did not run.
  std::unique_ptr<Components> components_;
};

}  // namespace talmora::desktop::test_support
