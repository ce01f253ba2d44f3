/*
 * Runs AppCommandBodies against a temporary app and checks both the answers it gives and the
 * commands it leaves on the controller's channel. The fixture joins the two ends: the bodies reach
 * a Controller through the app, the Controller holds the sender, and sent() drains the receiver,
 * so a test sees what a call caused with no controller loop running. Settings and lists go through
 * the app's storage, which refuses a list until there is a current user. One test also races
 * status changes against questions sent through a CommandDispatcher, to check the order of replies
 * and events.
 */
#include "talmora/desktop/commands/app_command_bodies.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "../settings/temp_app.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/desktop/commands/dispatcher.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/dictation/dictation_flags.hpp"
#include "talmora/desktop/settings/settings.hpp"
#include "talmora/desktop/settings/user_files.hpp"
#include "talmora/desktop/voz/voice_consent.hpp"

namespace talmora::desktop::commands {
namespace {

using base::JsonValue;

// Repeats whole pieces, not bytes: repeat("ñ", 6000) is 6000 characters in 12000 bytes of UTF-8,
// so a limit counted in bytes would fail the cases below.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(ArmedText, KeepsTheFirstCharactersUnlessOnlyBlanks) {
  struct Case {
    const char* label;
    std::optional<std::string> text;
    std::optional<std::string> armed;
  };
  // The cut comes before the test for blanks. With 5000 blanks and then "hola", the word starts at
  // character 5001, so what remains is blank and nothing is armed. Text that is armed keeps its
  // outer blanks.
  const Case cases[] = {
      {"none", std::nullopt, std::nullopt},
      {"empty", "", std::nullopt},
      {"blanks and line breaks", " \n\t\r\n \u00A0", std::nullopt},
      {"a word between blanks keeps them", "  nota clínica \n", "  nota clínica \n"},
      {"6000 two-byte characters cut at 5000", repeat("ñ", 6000), repeat("ñ", 5000)},
      {"5000 blanks then a word", repeat(" ", 5000) + "hola", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto armed = armed_text_value(c.text);
    EXPECT_EQ(armed, c.armed);
    if (armed) {
      EXPECT_LE(base::count_chars(*armed), kArmedTextLimit);
    }
  }
}

class AppCommandBodiesTest : public test_support::TempAppTest {
 protected:
  void SetUp() override {
    TempAppTest::SetUp();
    app_.controller = &controller_;
    // The rest of CommandState keeps its defaults. The "unavailable" answers tested below depend
    // on that, so adding a service here would change them.
    CommandState state;
    state.app = &app_;
    bodies_ = std::make_unique<AppCommandBodies>(std::move(state));
  }
  void TearDown() override {
    // The flag is reached through a free function, not through this fixture's app, so a true left
    // by one test would still be there for the next one in the same process.
    dictation_flags().shortcut_paused = false;
    TempAppTest::TearDown();
  }

  // The commands the controller received so far.
  std::vector<ControllerCommand> sent() {
    // Taking the commands out empties the channel, so a second sent() shows just what came after
    // the first. try_recv does not wait, and an empty channel ends the loop.
    std::vector<ControllerCommand> out;
    while (auto command = received_.try_recv()) out.push_back(std::move(*command));
    return out;
  }

  // Declaration order matters here: controller_ and received_ are both initialised from channel_,
  // so it must come first. bodies_ comes last and is destroyed before the controller it works
  // with.
  std::pair<base::Sender<ControllerCommand>, base::Receiver<ControllerCommand>> channel_ =
      base::make_channel<ControllerCommand>();
  Controller controller_{channel_.first};
  base::Receiver<ControllerCommand>& received_ = channel_.second;
  std::unique_ptr<AppCommandBodies> bodies_;
};

// Blank text is not dropped: it still sends ArmText, with no text in it, so two calls give two
// commands.
TEST_F(AppCommandBodiesTest, ArmTextSendsTheArmedValue) {
  ASSERT_TRUE(bodies_->arm_text(repeat("ñ", 6000)).ok());
  ASSERT_TRUE(bodies_->arm_text(std::string(" \n ")).ok());
  auto commands = sent();
  ASSERT_EQ(commands.size(), 2u);
  const auto& first = std::get<cmd::ArmText>(commands[0]).text;
  ASSERT_TRUE(first);
  EXPECT_EQ(base::count_chars(*first), 5000u);
  EXPECT_EQ(std::get<cmd::ArmText>(commands[1]).text, std::nullopt);
}

TEST_F(AppCommandBodiesTest, SpecialtyIsSavedThenReloadIsSentEachTime) {
  user_ = "ana@example.com";
  ASSERT_TRUE(bodies_->set_specialty(Specialty::kLaw).ok());
  ASSERT_TRUE(bodies_->set_specialty(Specialty::kMedicine).ok());
  EXPECT_EQ(load_settings(app_).specialty, Specialty::kMedicine);
  const auto commands = sent();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<cmd::Reload>(commands[0]));
  EXPECT_TRUE(std::holds_alternative<cmd::Reload>(commands[1]));

  // sent() emptied the channel above, so a Reload found here could come only from
  // finish_onboarding, which saves its setting without sending one.
  ASSERT_TRUE(bodies_->finish_onboarding().ok());
  EXPECT_TRUE(load_settings(app_).onboarded);
  EXPECT_TRUE(sent().empty());
}

TEST_F(AppCommandBodiesTest, SavedListsComeBackAsStoredAndReloadOnlyOnSuccess) {
  // Without a current user nothing can be stored.
  auto refused = bodies_->save_templates({{"nota", "Paciente estable."}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, kNoUserToSaveMessage);
  EXPECT_TRUE(sent().empty());

  user_ = "ana@example.com";
  // Both entries have the spoken form "ibu", so one is stored. The answer is the list as stored,
  // not as sent, and get_dictionary must later give the same value.
  auto stored = bodies_->save_dictionary({{"ibu", "ibuprofeno"}, {"ibu", "Ibuprofeno"}});
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->as_array()->size(), 1u);
  EXPECT_EQ(sent().size(), 1u);
  auto read = bodies_->get_dictionary();
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), stored.value());
}

// A window subscribes to "dictation" and then asks engine_status. However the answer
// and a change of the status cross, each reply must reach the window's queue before
// any event of a later status, or a window could keep an older status than the last
// event it saw (the welcome wizard would wait on "Preparando…" for good).
TEST_F(AppCommandBodiesTest, EngineStatusRepliesTakeTheirPlaceAmongTheEngineEvents) {
  // Events come from the controller thread and replies from the dispatch, and both enter one
  // vector under one mutex, so its order is the order of arrival. Both prefixes are six characters
  // long, which is why substr(6) serves for either.
  struct WindowQueue final : EventSink {
    std::mutex mutex;
    std::vector<std::string> items;  // "event <json>" or "reply <json>", in queue order
    void push(std::string item) {
      std::lock_guard lock(mutex);
      items.push_back(std::move(item));
    }
    void emit_all(std::string_view, const JsonValue& payload) override {
      push("event " + base::write_json_compact(payload));
    }
    void emit_to(std::string_view, std::string_view, const JsonValue&) override {}
  } queue;
  app_.events = &queue;
  EngineStatus engine;
  app_.engine_status = &engine;
  CommandDispatcher dispatcher(*bodies_, {}, "0.1.2", 1);
  {
    // Leaving the block destroys the jthread, which asks it to stop and joins it. After that no
    // event can be added, so the loop below reads the items without the lock.
    std::jthread controller([&](std::stop_token stop) {
      for (uint64_t i = 0; !stop.stop_requested(); ++i) {
        // Even turns set loading and odd turns set ready with the turn number, so a reply holding
        // ready 1 cannot pass for ready 3.
        set_engine_status(app_, i % 2 ? DictationEvent(ev::EngineReady{"nube", i})
                                      : DictationEvent(ev::EngineLoading{}));
      }
    });
    for (int i = 0; i < 20000; ++i) {
      dispatcher.dispatch_command(
          CommandCall{"engine_status", JsonValue(base::JsonObject{}), "main",
                      platform::InvokeReply([&](base::Result<JsonValue> answer) {
                        queue.push("reply " + base::write_json_compact(answer.value()));
                      })});
    }
  }
  // Replies queued before the first event must show loading, the status the engine starts with.
  std::string last = base::write_json_compact(dictation_event_json(ev::EngineLoading{}));
  int replies = 0;
  for (const auto& item : queue.items) {
    if (item.starts_with("event ")) {
      last = item.substr(6);
      continue;
    }
    ++replies;
    // The order loading event, ready event, loading reply fails here: the reply is older than the
    // last event, and the window would end on the wrong status.
    ASSERT_EQ(item.substr(6), last) << "reply " << replies << " is older than an event before it";
  }
  EXPECT_EQ(replies, 20000);
}

TEST_F(AppCommandBodiesTest, StatusQuestions) {
  // With no EngineStatus attached to the app yet, the answer is loading, not an error.
  EXPECT_EQ(base::write_json_compact(bodies_->engine_status().value()),
            base::write_json_compact(dictation_event_json(ev::EngineLoading{})));
  EngineStatus engine;
  app_.engine_status = &engine;
  set_engine_status(app_, ev::EngineReady{"nube", 120});
  EXPECT_EQ(bodies_->engine_status().value(), dictation_event_json(ev::EngineReady{"nube", 120}));

  EXPECT_EQ(bodies_->dictation_paused().value(), JsonValue(false));
  dictation_flags().shortcut_paused = true;
  EXPECT_EQ(bodies_->dictation_paused().value(), JsonValue(true));

  EXPECT_EQ(bodies_->spelling_state().value(), JsonValue("unavailable"));
  EXPECT_EQ(bodies_->update_state().value(), update_status_json(UpdateUpToDate{}));
}

TEST_F(AppCommandBodiesTest, StatesNotBuiltAnswerUnavailable) {
  // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
  // and the list needs a single one to be looped over.
  for (auto* answer : {+[](AppCommandBodies& b) { return b.recording_status(); },
                       +[](AppCommandBodies& b) { return b.voice_status({}); },
                       +[](AppCommandBodies& b) { return b.install_update({}); },
                       +[](AppCommandBodies& b) { return b.test_microphone(); },
                       +[](AppCommandBodies& b) {
                         return b.start_recording("/tmp/a.mp3", false, std::nullopt, false);
                       }}) {
    auto result = answer(*bodies_);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, kFeatureUnavailableText);
  }
  // Cancels and the settings pages answer null without the state.
  EXPECT_EQ(bodies_->cancel_recording().value(), JsonValue(nullptr));
  EXPECT_EQ(bodies_->cancel_summary().value(), JsonValue(nullptr));
  EXPECT_EQ(bodies_->open_microphone_settings().value(), JsonValue(nullptr));
}

TEST_F(AppCommandBodiesTest, VoiceStatusWithoutTheServiceAnswersTheConnectionText) {
  // An empty optional plays the part of a service that gave no reply. The fixture's bodies have no
  // voice state, so this test builds its own.
  VoiceConsent voice(app_, [](std::string_view, const std::optional<JsonValue>&, std::stop_token) {
    return std::optional<ApiReply>{};
  });
  CommandState state;
  state.app = &app_;
  state.voice = &voice;
  AppCommandBodies bodies(std::move(state));
  auto answer = bodies.voice_status({});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().message, kVoiceNoConnectionText);
}

}  // namespace
}  // namespace talmora::desktop::commands
