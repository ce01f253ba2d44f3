// The router in front of every command: refusals from the access table, the event
// subscriptions and the file dialogs it answers itself, and what it hands on.

#include "talmora/desktop/commands/command_router.hpp"

#include <gtest/gtest.h>

#include "talmora/desktop/commands/observed_state.hpp"
#include "talmora/platform/sim/sim_shell.hpp"

namespace talmora::desktop::commands {
namespace {

using base::JsonObject;
using base::JsonValue;

class CommandRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ShellOptions options;
    // The shell is built before the router because the router needs it, so the callback looks up
    // router_ at the time of the call. A page must not invoke anything before SetUp has filled
    // router_.
    options.on_invoke = [this](platform::InvokeRequest request, platform::InvokeReply reply) {
      (*router_)(std::move(request), std::move(reply));
    };
    shell_ = std::make_unique<platform::sim::SimShell>(std::move(options));
    router_ = std::make_unique<CommandRouter>(
        access_, *shell_, [this](platform::InvokeRequest request, platform::InvokeReply reply) {
          // Answering "ok" marks a call that was handed on. A test that finds own_ empty knows the
          // router answered or refused everything itself.
          own_.push_back(request.window + " " + request.command);
          reply(JsonValue("ok"));
        });
    // Access depends on the label of the calling window, so the tests need all three of these
    // windows to exist.
    for (const char* label : {"main", "bubble", "review"}) {
      platform::WindowOptions window;
      window.label = label;
      ASSERT_TRUE(shell_->create_window(window).ok());
    }
  }

  // Goes in through the simulated page, so a call takes the whole path: shell, on_invoke, router
  // and, if it is allowed, the handler that fills own_.
  base::Result<JsonValue> call(const std::string& window, const std::string& command,
                               JsonValue args = JsonObject{}) {
    return shell_->page_invoke(window, command, std::move(args));
  }

  // Declared before the shell and the router, so it is destroyed after both.
  config::CommandAccessTable access_ = config::build_command_access();
  std::unique_ptr<platform::sim::SimShell> shell_;
  std::unique_ptr<CommandRouter> router_;
  std::vector<std::string> own_;
};

TEST_F(CommandRouterTest, OwnCommandsAreHandedOnOnlyWhenTheWindowMayCallThem) {
  EXPECT_EQ(call("main", "get_settings").value(), JsonValue("ok"));
  EXPECT_EQ(call("bubble", "dictation_paused").value(), JsonValue("ok"));
  // The arguments are well formed, so the window is the only ground for refusal, and the message
  // names both the command and the window.
  auto refused = call("bubble", "save_dictionary", JsonObject{{"entries", base::JsonArray{}}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            "El comando save_dictionary no está permitido en la ventana bubble.");
  EXPECT_FALSE(call("review", "get_settings").ok());
  // The two refused calls are absent: refusal happens before the hand-on, not after it.
  EXPECT_EQ(own_, (std::vector<std::string>{"main get_settings", "bubble dictation_paused"}));
}

TEST_F(CommandRouterTest, ListenAndUnlistenKeepEachWindowsSubscriptions) {
  // event and handler are taken as JsonValue so that the malformed cases below can pass a number
  // as the event or a string as the handler.
  auto listen = [&](const std::string& window, JsonValue event, JsonValue handler) {
    return call(window, "plugin:event|listen",
                JsonObject{{"event", std::move(event)},
                           {"target", JsonObject{{"kind", "Any"}}},
                           {"handler", std::move(handler)}});
  };
  // The number answered is what unlisten later gives back as eventId.
  EXPECT_EQ(listen("main", "grabacion", 1).value(), JsonValue(uint64_t{1}));
  EXPECT_TRUE(listen("main", "dictation", 2).ok());
  EXPECT_TRUE(listen("bubble", "dictation", 1).ok());
  EXPECT_TRUE(listen("review", "review", 7).ok());
  // The floating windows follow only their own events.
  EXPECT_FALSE(listen("bubble", "review", 3).ok());
  EXPECT_FALSE(listen("review", "dictation", 3).ok());
  // Malformed subscriptions are refused.
  EXPECT_FALSE(listen("main", "", 4).ok());
  EXPECT_FALSE(listen("main", "a b", 4).ok());
  EXPECT_FALSE(listen("main", 5, 4).ok());
  EXPECT_FALSE(listen("main", "update", "x").ok());
  EXPECT_FALSE(listen("main", "update", -1).ok());
  // Events are listed in the order they were subscribed. "update" is missing because both attempts
  // had a bad handler, so a refused subscription leaves no trace.
  EXPECT_EQ(router_->listened_events("main"), (std::vector<std::string>{"grabacion", "dictation"}));

  EXPECT_TRUE(
      call("main", "plugin:event|unlisten", JsonObject{{"event", "grabacion"}, {"eventId", 1}})
          .ok());
  // Without an eventId the call is refused and the list stays as it was. The valid unlisten above
  // removed "grabacion" from main and left the other subscriptions in place.
  EXPECT_FALSE(call("main", "plugin:event|unlisten", JsonObject{{"event", "x"}}).ok());
  EXPECT_EQ(router_->listened_events("main"), (std::vector<std::string>{"dictation"}));
  EXPECT_EQ(router_->listened_events("bubble"), (std::vector<std::string>{"dictation"}));
  EXPECT_TRUE(own_.empty());
}

TEST_F(CommandRouterTest, FileDialogsAnswerTheChosenPathAndRememberIt) {
  // The answer must be queued before the call that opens the dialog. A dialog that finds no queued
  // answer counts as cancelled, which the third call below makes use of.
  shell_->queue_file_dialog_answer({"/home/ana/audiencia.mp3"});
  const JsonValue open_options = JsonObject{
      {"options", JsonObject{{"title", "Elegir la grabación"},
                             {"multiple", false},
                             {"filters", base::JsonArray{JsonObject{
                                             {"name", "Grabaciones de audio o video"},
                                             {"extensions", base::JsonArray{"mp3", "wav"}}}}}}}};
  EXPECT_EQ(call("main", "plugin:dialog|open", open_options).value(),
            JsonValue("/home/ana/audiencia.mp3"));
  // A path is remembered together with its use: open grants reading and save grants saving, and
  // neither grants the other. Otherwise a recording picked for reading could be written over.
  EXPECT_TRUE(router_->chosen_paths().contains("/home/ana/audiencia.mp3", PathUse::kRead));
  EXPECT_FALSE(router_->chosen_paths().contains("/home/ana/audiencia.mp3", PathUse::kSave));
  const auto shown = shell_->shown_file_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].parent, "main");
  EXPECT_FALSE(shown[0].options.save);
  EXPECT_EQ(shown[0].options.title, "Elegir la grabación");
  ASSERT_EQ(shown[0].options.filters.size(), 1u);
  EXPECT_EQ(shown[0].options.filters[0].extensions, (std::vector<std::string>{"mp3", "wav"}));

  shell_->queue_file_dialog_answer({"/home/ana/audiencia - resumen.txt"});
  // No arguments are passed here, so options may be left out altogether.
  EXPECT_EQ(call("main", "plugin:dialog|save").value(),
            JsonValue("/home/ana/audiencia - resumen.txt"));
  EXPECT_TRUE(
      router_->chosen_paths().contains("/home/ana/audiencia - resumen.txt", PathUse::kSave));
  EXPECT_FALSE(
      router_->chosen_paths().contains("/home/ana/audiencia - resumen.txt", PathUse::kRead));

  // Cancelled: null, and nothing is remembered.
  EXPECT_EQ(call("main", "plugin:dialog|save",
                 JsonObject{{"options", JsonObject{{"defaultPath", "audiencia - resumen.txt"}}}})
                .value(),
            JsonValue(nullptr));
  // Index 2 is the third dialog, after one open and one save. It was shown with its options even
  // though it was cancelled.
  EXPECT_TRUE(shell_->shown_file_dialogs()[2].options.save);
  EXPECT_EQ(shell_->shown_file_dialogs()[2].options.default_path, "audiencia - resumen.txt");

  // With multiple set the answer is an array of paths, where the single choice above answered a
  // plain string.
  shell_->queue_file_dialog_answer({"/a.wav", "/b.wav"});
  EXPECT_EQ(
      call("main", "plugin:dialog|open", JsonObject{{"options", JsonObject{{"multiple", true}}}})
          .value(),
      JsonValue(base::JsonArray{"/a.wav", "/b.wav"}));
  EXPECT_FALSE(router_->chosen_paths().contains("/c.wav", PathUse::kRead));
}

// Three grounds for refusal are mixed here: a window without the right, a dialog command that is
// not offered, and options of the wrong JSON type. All must be caught before the shell is asked to
// show anything.
TEST_F(CommandRouterTest, RefusedAndMalformedPluginCommandsShowNoDialog) {
  EXPECT_FALSE(call("bubble", "plugin:dialog|open").ok());
  EXPECT_FALSE(call("review", "plugin:dialog|save").ok());
  EXPECT_FALSE(call("main", "plugin:dialog|message").ok());
  EXPECT_FALSE(call("main", "plugin:dialog|open", JsonObject{{"options", "x"}}).ok());
  EXPECT_FALSE(call("main", "plugin:dialog|open",
                    JsonObject{{"options", JsonObject{{"filters", JsonObject{}}}}})
                   .ok());
  EXPECT_FALSE(
      call("main", "plugin:dialog|save", JsonObject{{"options", JsonObject{{"title", 3}}}}).ok());
  EXPECT_TRUE(shell_->shown_file_dialogs().empty());
  // Granted to the main window but not served by this program.
  auto unknown = call("main", "plugin:window|inner_size");
  // An allowed but unknown plugin command gets its own message, different from the access refusal,
  // and is not passed to the handler either.
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().message, "Comando desconocido: plugin:window|inner_size");
  EXPECT_TRUE(own_.empty());
}

// Writes each broadcast as one string, event name then compact JSON, so a test can compare order
// and content in one go. Events sent to a single window are not logged.
class RecordingSink final : public EventSink {
 public:
  void emit_all(std::string_view event, const JsonValue& payload) override {
    log.push_back(std::string(event) + " " + base::write_json_compact(payload));
  }
  void emit_to(std::string_view, std::string_view, const JsonValue&) override {}
  std::vector<std::string> log;
};

TEST(ObservedStateTest, SetStoresThenEmitsAndTheSnapshotReadsTheStoredValue) {
  RecordingSink sink;
  // The starting value is stored without being emitted, which is why the log below begins with
  // "starting" and not with "off".
  ObservedState<std::string> state("off", sink, "spelling",
                                   [](const std::string& v) { return JsonValue(v); });
  std::vector<std::string> answers;
  platform::InvokeReply reply(
      [&](base::Result<JsonValue> r) { answers.push_back(base::write_json_compact(r.value())); });
  state.answer(reply);
  state.set("starting");
  state.set("ready");
  platform::InvokeReply second(
      [&](base::Result<JsonValue> r) { answers.push_back(base::write_json_compact(r.value())); });
  // The first question came before any set and got "off"; this one comes after two sets and gets
  // "ready". "starting" reached the sink but no reply, since an answer reads the value held at
  // that moment.
  state.answer(second);
  EXPECT_EQ(sink.log, (std::vector<std::string>{"spelling \"starting\"", "spelling \"ready\""}));
  EXPECT_EQ(answers, (std::vector<std::string>{"\"off\"", "\"ready\""}));
  EXPECT_EQ(state.get(), "ready");
}

}  // namespace
}  // namespace talmora::desktop::commands
