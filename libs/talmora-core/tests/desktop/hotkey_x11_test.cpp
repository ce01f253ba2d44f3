// The listener on the X11 hook, with the keys of another client (xdotool, through
// XTest, which our hook takes for the user's) and a GTK text field that logs every
// key it receives.

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "child_app.hpp"
#include "talmora/core/hotkey/hotkey_listener.hpp"
#include "talmora/core/hotkey/input_activity.hpp"
#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::core {
namespace {

using platform::testing::TextFieldApp;
using std::chrono::milliseconds;

// Between the hook and the listener: once asked, the listener's handling of the next
// press keeps the hook thread a while longer, as on a busy machine.
class StallingSink final : public platform::KeyboardHookSink {
 public:
  void set_inner(platform::KeyboardHookSink& inner) { inner_ = &inner; }
  void stall_next_press(milliseconds stall) { stall_ = stall.count(); }

  platform::KeyDisposition on_key(const platform::RawKeyEvent& event) override {
    const auto disposition = inner_->on_key(event);
    if (event.down) {
      if (const int64_t stall = stall_.exchange(0); stall > 0) {
        base::system_clock().sleep_for(milliseconds(stall));
      }
    }
    return disposition;
  }
  void on_mouse_button() override { inner_->on_mouse_button(); }
  void on_tick(base::Clock::TimePoint now) override { inner_->on_tick(now); }
  bool wants_ticks() const override { return inner_->wants_ticks(); }

 private:
  platform::KeyboardHookSink* inner_ = nullptr;
  std::atomic<int64_t> stall_{0};
};

class HotkeyX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    TALMORA_REQUIRE_DESKTOP();
    field_ = std::make_unique<TextFieldApp>();
    ASSERT_TRUE(field_->wait_focused());
    auto start_hook = [this](platform::KeyboardHookSink& sink,
                             platform::KeyboardHookOptions options, base::Clock& clock) {
      stalling_.set_inner(sink);
      return platform::linux_backend::start_x11_keyboard_hook(stalling_, std::move(options), clock);
    };
    auto listener = start_hotkey_listener(HotkeyChord{}, start_hook, base::system_clock());
    ASSERT_TRUE(listener.ok()) << listener.error().message;
    listener_.emplace(std::move(listener.value()));
  }
  void TearDown() override { escape_armed = false; }

  static void xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
  }
  std::optional<HotkeyEvent> next_event(milliseconds limit = milliseconds(5000)) {
    auto e = listener_->events().recv_for(base::system_clock(), limit);
    if (!e.ok()) return std::nullopt;
    return *e;
  }
  // Types a marker and waits for it, so every key sent before has been handled.
  void settle(const std::string& marker) {
    xdotool("type " + marker);
    ASSERT_TRUE(platform::testing::eventually([&] {
      return field_->text().find(marker) != std::string::npos;
    })) << field_->text();
    ASSERT_TRUE(field_->wait_released(marker)) << field_->keys();
  }

  // The field's key log without the lift that the hook sends before replaying the press
  // of a key that is still down (xdotool holds it on the XTest device that our replay
  // uses too, and the server would drop a second press there).
  std::string keys() const {
    std::vector<std::string> lines;
    std::istringstream log(field_->keys());
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
      const bool lift = lines[i].rfind("release ", 0) == 0 && i + 1 < lines.size() &&
                        lines[i + 1] == "press " + lines[i].substr(8);
      if (!lift) out += lines[i] + "\n";
    }
    return out;
  }

  std::unique_ptr<TextFieldApp> field_;
  StallingSink stalling_;  // before the listener, whose hook calls it
  std::optional<HotkeyListener> listener_;
};

TEST_F(HotkeyX11Test, TheChordGivesPressedAndReleasedAndNoneOfItReachesTheField) {
  // Either key may be let go first.
  for (const char* order : {"keyup Super_L keyup Control_L", "keyup Control_L keyup Super_L"}) {
    SCOPED_TRACE(order);
    xdotool(std::string("keydown Control_L keydown Super_L sleep 0.2 ") + order);
    EXPECT_EQ(next_event(), HotkeyEvent::kPressed);
    EXPECT_EQ(next_event(), HotkeyEvent::kReleased);
  }
  settle("z");
  EXPECT_EQ(field_->keys(), "press z\nrelease z\n");
  EXPECT_EQ(next_event(milliseconds(200)), std::nullopt);
}

// The window is measured between the times the server got the presses: a chord stays a
// chord when the first press kept the hook thread 300 ms, and presses 300 ms apart stay
// two keys.
TEST_F(HotkeyX11Test, TheWindowCountsFromTheServersTimesWhenTheHookThreadIsLate) {
  struct Case {
    const char* presses;
    bool chord;
  };
  for (const Case& c : {Case{"keydown Control_L keydown Super_L", true},
                        Case{"keydown Control_L sleep 0.3 keydown Super_L", false}}) {
    SCOPED_TRACE(c.presses);
    const size_t seen = keys().size();
    stalling_.stall_next_press(milliseconds(300));
    xdotool(std::string(c.presses) + " sleep 0.2 keyup Super_L keyup Control_L");
    if (c.chord) {
      EXPECT_EQ(next_event(), HotkeyEvent::kPressed);
      EXPECT_EQ(next_event(), HotkeyEvent::kReleased);
    }
    settle(c.chord ? "z" : "y");
    const std::string log = keys().substr(seen);
    if (c.chord) {
      EXPECT_EQ(log, "press z\nrelease z\n");
    } else {
      EXPECT_NE(log.find("press Control_L"), std::string::npos) << log;
      EXPECT_NE(log.find("press Super_L"), std::string::npos) << log;
    }
    EXPECT_EQ(next_event(milliseconds(200)), std::nullopt);
  }
}

TEST_F(HotkeyX11Test, AKeyPressedDuringTheChordReachesTheFieldAndTheChordStaysHidden) {
  xdotool(
      "keydown Control_L keydown Super_L sleep 0.2 key x sleep 0.1 keyup Control_L "
      "keyup Super_L");
  EXPECT_EQ(next_event(), HotkeyEvent::kPressed);
  EXPECT_EQ(next_event(), HotkeyEvent::kReleased);
  settle("w");
  // The release of x is not checked: xdotool lets go of x on the XTest device that the
  // replayed press used, so the replayed release finds the key already up there.
  const std::string log = keys();
  EXPECT_EQ(log.rfind("press x\n", 0), 0u) << log;  // first
  EXPECT_EQ(log.find("Control_L"), std::string::npos) << log;
  EXPECT_EQ(log.find("Super_L"), std::string::npos) << log;
}

TEST_F(HotkeyX11Test, ALoneCtrlReachesTheFieldOnceTheWindowHasPassed) {
  const uint64_t before = input_activity_count.load();
  xdotool("keydown Control_L sleep 0.4");
  EXPECT_TRUE(platform::testing::eventually([&] {
    return field_->keys().find("press Control_L") != std::string::npos;
  })) << field_->keys();
  xdotool("keyup Control_L");
  settle("y");
  EXPECT_EQ(keys(), "press Control_L\nrelease Control_L\npress y\nrelease y\n") << field_->keys();
  EXPECT_GE(input_activity_count.load() - before, 3u) << "the replay, its release and y";
  EXPECT_EQ(next_event(milliseconds(200)), std::nullopt);
}

TEST_F(HotkeyX11Test, EscapeIsTakenOnlyWhileArmed) {
  xdotool("key Escape");
  settle("a");
  EXPECT_EQ(field_->keys(), "press Escape\nrelease Escape\npress a\nrelease a\n");

  escape_armed = true;
  base::system_clock().sleep_for(milliseconds(200));  // the hook follows on its own thread
  xdotool("key Escape");
  EXPECT_EQ(next_event(), HotkeyEvent::kCancel);
  settle("b");

  escape_armed = false;
  base::system_clock().sleep_for(milliseconds(200));
  xdotool("key Escape");
  settle("c");
  EXPECT_EQ(field_->keys(),
            "press Escape\nrelease Escape\npress a\nrelease a\npress b\nrelease b\n"
            "press Escape\nrelease Escape\npress c\nrelease c\n");
  EXPECT_EQ(next_event(milliseconds(200)), std::nullopt);
}

}  // namespace
}  // namespace talmora::core
