// The X11 hook under xdotool (another program's XTest input, like a real keyboard
// for our purposes): held keys reach only the hook, a passed or replayed key reaches
// the focused field, and our own injected keys come back marked synthetic.

#include <mutex>
#include <sstream>
#include <vector>

#include "child_app.hpp"
#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::platform {
namespace {

using testing::TextFieldApp;

// A minimal chord filter over left Ctrl and left Super, enough to show holding,
// swallowing and replaying (the real recogniser with its timings lives in the core).
class ChordFilterSink : public KeyboardHookSink {
 public:
  // The hook runs from its start, before the test can hand it over: under the lock.
  void set_hook(KeyboardHook* hook) {
    std::lock_guard lock(mutex_);
    hook_ = hook;
  }

  // The hook thread is kept this long by the next press, as by a busy machine.
  void stall_next_press(std::chrono::milliseconds stall) {
    std::lock_guard lock(mutex_);
    stall_ = stall;
  }

  KeyDisposition on_key(const RawKeyEvent& e) override {
    std::lock_guard lock(mutex_);
    events_.push_back(e);
    if (e.synthetic) return KeyDisposition::kPass;
    if (e.down && stall_.count() > 0) {
      base::system_clock().sleep_for(stall_);
      stall_ = {};
    }
    const bool chord_key = e.key == vk::kLeftControl || e.key == vk::kLeftWin;
    if (!chord_key) {
      // Another key while one chord key is held back: both go out, in their order.
      if (e.held && e.down && first_ != 0 && !chord_) {
        hook_->replay({{first_, true}, {e.key, true}});
        first_ = 0;
        return KeyDisposition::kSwallow;
      }
      return KeyDisposition::kPass;
    }
    if (e.down) {
      if (first_ == 0) {
        first_ = e.key;
      } else if (e.key != first_ && !chord_) {
        chord_ = true;
        ++pressed_;
      }
      return KeyDisposition::kSwallow;
    }
    // A release: a lone key is replayed whole; a chord key's release is swallowed.
    if (!chord_ && e.key == first_) {
      hook_->replay({{e.key, true}, {e.key, false}});
    }
    if (e.key == first_) first_ = 0;
    if (first_ == 0) chord_ = false;
    return KeyDisposition::kSwallow;
  }
  void on_mouse_button() override {
    std::lock_guard lock(mutex_);
    ++clicks_;
  }
  void on_tick(base::Clock::TimePoint) override {
    std::lock_guard lock(mutex_);
    ++ticks_;
  }
  // While a chord key is held back, like the real recogniser's hold check.
  bool wants_ticks() const override {
    std::lock_guard lock(mutex_);
    return first_ != 0;
  }

  int pressed() {
    std::lock_guard lock(mutex_);
    return pressed_;
  }
  int clicks() {
    std::lock_guard lock(mutex_);
    return clicks_;
  }
  int ticks() {
    std::lock_guard lock(mutex_);
    return ticks_;
  }
  std::vector<RawKeyEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RawKeyEvent> events_;
  VirtualKey first_ = 0;
  bool chord_ = false;
  KeyboardHook* hook_ = nullptr;
  std::chrono::milliseconds stall_{};
  int pressed_ = 0;
  int clicks_ = 0;
  int ticks_ = 0;
};

class KeyboardHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TALMORA_REQUIRE_DESKTOP();
    field_ = std::make_unique<TextFieldApp>();
    ASSERT_TRUE(field_->wait_focused());
    KeyboardHookOptions options;
    options.held_keys = {vk::kLeftControl, vk::kLeftWin};
    auto hook = linux_backend::start_x11_keyboard_hook(sink_, options, base::system_clock());
    ASSERT_TRUE(hook.ok()) << hook.error().message;
    hook_ = std::move(hook.value());
    sink_.set_hook(hook_.get());
  }

  static void xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
  }

  ChordFilterSink sink_;
  std::unique_ptr<TextFieldApp> field_;
  std::unique_ptr<KeyboardHook> hook_;
};

TEST_F(KeyboardHookTest, ChordReachesOnlyTheHookAndALoneCtrlIsReplayedToTheField) {
  xdotool("keydown Control_L keydown Super_L keyup Super_L keyup Control_L");
  ASSERT_TRUE(testing::eventually([&] { return sink_.pressed() == 1; }));

  xdotool("keydown Control_L keyup Control_L");
  xdotool("key x");
  ASSERT_TRUE(testing::eventually([&] { return field_->text() == "x"; })) << field_->text();
  ASSERT_TRUE(field_->wait_released("x")) << field_->keys();

  // The field saw the replayed Ctrl tap and the x, and no part of the chord.
  EXPECT_EQ(field_->keys(), "press Control_L\nrelease Control_L\npress x\nrelease x\n");

  // The hook saw the chord keys held, the replayed ones as its own, and the x passing.
  std::vector<std::tuple<VirtualKey, bool, bool, bool>> seen;  // key, down, held, synthetic
  for (const auto& e : sink_.events()) seen.emplace_back(e.key, e.down, e.held, e.synthetic);
  const std::vector<std::tuple<VirtualKey, bool, bool, bool>> expected = {
      {vk::kLeftControl, true, true, false},
      {vk::kLeftWin, true, true, false},
      {vk::kLeftWin, false, true, false},
      {vk::kLeftControl, false, true, false},
      {vk::kLeftControl, true, true, false},
      {vk::kLeftControl, false, true, false},
      {vk::kLeftControl, true, false, true},
      {vk::kLeftControl, false, false, true},
      {'X', true, false, false},
      {'X', false, false, false},
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(KeyboardHookTest, AShortcutWithAHeldKeyReachesTheFieldInOrder) {
  xdotool("keydown Control_L key y keyup Control_L");
  xdotool("key z");
  ASSERT_TRUE(testing::eventually([&] { return field_->text() == "z"; })) << field_->text();
  ASSERT_TRUE(field_->wait_released("z")) << field_->keys();
  // A key still down when it is replayed is lifted first (the server would drop the
  // press), so the field may see a release right before a press of the same key.
  std::vector<std::string> lines;
  std::istringstream log(field_->keys());
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  std::string order;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool lifted = lines[i].rfind("release ", 0) == 0 && i + 1 < lines.size() &&
                        lines[i + 1] == "press " + lines[i].substr(8);
    if (!lifted) order += lines[i] + "\n";
  }
  EXPECT_EQ(order, "press Control_L\npress y\nrelease y\nrelease Control_L\npress z\nrelease z\n")
      << field_->keys();
}

TEST_F(KeyboardHookTest, TypedTextComesBackSyntheticAndClicksAreReported) {
  auto injector = linux_backend::create_x11_key_injector();
  ASSERT_TRUE(injector.ok());
  ASSERT_TRUE((*injector)->type_text("ab").ok());
  ASSERT_TRUE(testing::eventually([&] { return field_->text() == "ab"; }));
  ASSERT_TRUE(testing::eventually([&] { return sink_.events().size() >= 4; }));
  for (const auto& e : sink_.events()) {
    EXPECT_TRUE(e.synthetic) << e.key;
    EXPECT_FALSE(e.held) << e.key;
  }

  xdotool("click 1");
  EXPECT_TRUE(testing::eventually([&] { return sink_.clicks() == 1; }));
}

// The time of a key is when the server got it, not when the hook thread came to it: two
// presses a few ms apart stay a few ms apart although the first one's handling kept the
// thread for 300 ms, and presses 300 ms apart stay 300 ms apart.
TEST_F(KeyboardHookTest, KeyTimesFollowTheServerWhenTheHookThreadIsLate) {
  struct Case {
    const char* keys;
    std::chrono::milliseconds min_gap, max_gap;
  };
  using std::chrono::milliseconds;
  for (const Case& c :
       {Case{"keydown Control_L keydown Super_L", milliseconds(0), milliseconds(100)},
        Case{"keydown Control_L sleep 0.3 keydown Super_L", milliseconds(280),
             milliseconds(600)}}) {
    SCOPED_TRACE(c.keys);
    const size_t before = sink_.events().size();
    sink_.stall_next_press(milliseconds(300));
    xdotool(std::string(c.keys) + " keyup Super_L keyup Control_L");
    ASSERT_TRUE(testing::eventually([&] { return sink_.events().size() >= before + 4; }));
    const auto events = sink_.events();
    ASSERT_EQ(events[before].key, vk::kLeftControl);
    ASSERT_EQ(events[before + 1].key, vk::kLeftWin);
    ASSERT_TRUE(events[before].down && events[before + 1].down);
    const auto gap = events[before + 1].time - events[before].time;
    EXPECT_GE(gap, c.min_gap);
    EXPECT_LE(gap, c.max_gap);
  }
}

// At rest the hook thread sleeps: ticks come while a held key waits for its decision,
// and once when asked for.
TEST_F(KeyboardHookTest, TicksComeOnlyWhileAKeyIsHeldBackOrWhenAskedFor) {
  const auto pause = [] { base::system_clock().sleep_for(std::chrono::milliseconds(300)); };
  pause();
  EXPECT_EQ(sink_.ticks(), 0);

  xdotool("keydown Control_L");
  ASSERT_TRUE(testing::eventually([&] { return sink_.ticks() >= 5; }));
  xdotool("keyup Control_L");
  ASSERT_TRUE(testing::eventually([&] {
    return field_->keys().find("release Control_L") != std::string::npos;
  })) << field_->keys();
  pause();
  const int after_release = sink_.ticks();
  pause();
  EXPECT_EQ(sink_.ticks(), after_release);

  hook_->request_tick();
  EXPECT_TRUE(testing::eventually([&] { return sink_.ticks() == after_release + 1; }));
  pause();
  EXPECT_EQ(sink_.ticks(), after_release + 1);
}

}  // namespace
}  // namespace talmora::platform
