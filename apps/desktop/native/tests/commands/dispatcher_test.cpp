/*
 * Checks how CommandDispatcher takes a command name and JSON arguments, decides whether the call
 * may run, and passes typed values to a CommandBodies. FakeBodies stands in for the real bodies
 * and logs each call as text, so a test can compare what arrived and can see that a refused call
 * never got there. Reply holds the answer in a future, because some commands finish on another
 * thread. The fixture's call() sends a request through the dispatcher's handler and waits for the
 * answer, while tests that must not wait use dispatch_command directly.
 */
#include "talmora/desktop/commands/dispatcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "talmora/base/unicode.hpp"
#include "talmora/desktop/commands/app_info.hpp"

namespace talmora::desktop::commands {
namespace {

using base::JsonValue;

// The comma depends on out already having text, so an empty list gives an empty string and
// {"Ana","Luis"} gives "Ana,Luis".
std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

// A request for the transcript with names Ana and Luis and times on becomes
// "transcript[Ana,Luis]+t".
std::string render(const RenderRequest& r) {
  return r.which + "[" + join(r.names) + "]" + (r.times ? "+t" : "");
}

// Records each body it runs as "name(arguments)"; voice_status waits until released.
class FakeBodies final : public CommandBodies {
 public:
  // Returns a copy made under the lock, since task commands write to the log from other threads
  // while a test reads it.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // The two promises let a test hold voice_status halfway: the body reports its thread through
  // voice_thread, then waits on release_voice. A promise can be fulfilled once, so voice_status
  // may run once for each FakeBodies.
  std::promise<void> release_voice;
  std::promise<std::thread::id> voice_thread;

  Answer get_settings() override { return log("get_settings"); }
  Answer set_specialty(Specialty s) override {
    return log("set_specialty(" + std::string(specialty_text(s)) + ")");
  }
  Answer set_advanced_spelling(bool on) override {
    return log(std::string("set_advanced_spelling(") + (on ? "true" : "false") + ")");
  }
  Answer finish_onboarding() override { return log("finish_onboarding"); }
  Answer engine_status() override { return log("engine_status"); }
  Answer spelling_state() override { return log("spelling_state"); }
  Answer dictation_paused() override { return log("dictation_paused"); }
  Answer test_microphone() override { return log("test_microphone"); }
  Answer open_microphone_settings() override { return log("open_microphone_settings"); }
  Answer open_accessibility_settings() override { return log("open_accessibility_settings"); }
  Answer get_templates() override { return log("get_templates"); }
  Answer save_templates(std::vector<text::Template> t) override {
    std::vector<std::string> names;
    for (const auto& item : t) names.push_back(item.name + "=" + item.text);
    return log("save_templates(" + join(names) + ")");
  }
  Answer get_dictionary() override { return log("get_dictionary"); }
  Answer save_dictionary(std::vector<text::UserEntry> e) override {
    return log("save_dictionary(" + entries(e) + ")");
  }
  Answer parse_dictionary(const std::string& text) override {
    return log("parse_dictionary(" + text + ")");
  }
  Answer dictionary_text(const std::vector<text::UserEntry>& e) override {
    return log("dictionary_text(" + entries(e) + ")");
  }
  Answer last_dictation() override { return log("last_dictation"); }
  // The quotes keep empty text apart from no text, "" against none, and make blanks at the ends
  // visible.
  Answer arm_text(std::optional<std::string> text) override {
    return log("arm_text(" + (text ? "\"" + *text + "\"" : std::string("none")) + ")");
  }
  Answer components_progress() override { return log("components_progress"); }
  Answer retry_components() override { return log("retry_components"); }
  Answer start_recording(const std::string& path, bool speakers, std::optional<uint32_t> count,
                         bool precise) override {
    return log("start_recording(" + path + "," + (speakers ? "true" : "false") + "," +
               (count ? std::to_string(*count) : "none") + "," + (precise ? "true" : "false") +
               ")");
  }
  Answer cancel_recording() override { return log("cancel_recording"); }
  Answer recording_status() override { return log("recording_status"); }
  Answer recording_text(const RenderRequest& r) override {
    return log("recording_text(" + render(r) + ")");
  }
  Answer save_recording(const std::string& path, const RenderRequest& r) override {
    return log("save_recording(" + path + "," + render(r) + ")");
  }
  Answer write_recording(const RenderRequest& r) override {
    return log("write_recording(" + render(r) + ")");
  }
  Answer recording_speakers() override { return log("recording_speakers"); }
  Answer start_summary(const std::vector<std::string>& names) override {
    return log("start_summary(" + join(names) + ")");
  }
  Answer cancel_summary() override { return log("cancel_summary"); }
  Answer cancel_long() override { return log("cancel_long"); }
  Answer long_status() override { return log("long_status"); }
  Answer update_state() override { return log("update_state"); }
  Answer install_update(std::stop_token) override { return log("install_update"); }
  // The order is fixed: report the thread, wait, then log. Because the log entry comes after the
  // wait, it lands behind the commands that ran in the meantime.
  Answer voice_status(std::stop_token) override {
    voice_thread.set_value(std::this_thread::get_id());
    release_voice.get_future().wait();
    return log("voice_status");
  }
  Answer voice_withdraw(std::stop_token) override { return log("voice_withdraw"); }

 private:
  static std::string entries(const std::vector<text::UserEntry>& e) {
    std::vector<std::string> out;
    for (const auto& item : e) out.push_back(item.spoken + ">" + item.written);
    return join(out);
  }
  // Every logged body answers JSON null, so a test that gets "null" back knows the call passed all
  // checks and reached its body.
  Answer log(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    return JsonValue(nullptr);
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// The one answer of a call, waited for.
struct Reply {
  // Shared, because the callback made by invoke_reply keeps its own hold on the promise and may
  // run on another thread after the Reply has been copied or is gone.
  std::shared_ptr<std::promise<base::Result<JsonValue>>> promise =
      std::make_shared<std::promise<base::Result<JsonValue>>>();
  // Must stay below promise, whose future it takes, and that can be done once. Sharing the future
  // lets ready() and get() be called repeatedly on a const Reply.
  std::shared_future<base::Result<JsonValue>> answer = promise->get_future().share();

  platform::InvokeReply invoke_reply() const {
    // set_value throws if the promise already has a value, so a command that answered twice would
    // not go unnoticed.
    return platform::InvokeReply([p = promise](base::Result<JsonValue> a) { p->set_value(a); });
  }
  // A wait of zero seconds only looks, so a test can check that no answer has come yet without
  // blocking.
  bool ready() const {
    return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  const base::Result<JsonValue>& get() const {
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    return answer.get();
  }
};

// A function that returns a value cannot use ASSERT, so bad JSON in a test is recorded as a
// failure and an empty object lets the test go on.
JsonValue args_of(std::string_view json) {
  auto value = base::parse_json(json);
  EXPECT_TRUE(value) << json;
  return value ? *value : JsonValue(base::JsonObject{});
}

class DispatcherTest : public ::testing::Test {
 protected:
  // Answers the call and gives the answer: the JSON written compactly, or "error: ...".
  std::string call(std::string name, std::string_view args = "{}", std::string window = "main") {
    Reply reply;
    // The handler always answers, even for an unknown name, whereas dispatch_command reports that
    // case by returning false.
    auto handler = dispatcher_.handler();
    handler(platform::InvokeRequest{window, "app://" + window, std::move(name), args_of(args)},
            reply.invoke_reply());
    const auto& answer = reply.get();
    return answer.ok() ? base::write_json_compact(answer.value())
                       : "error: " + answer.error().message;
  }

  // bodies_ and chosen_ come before dispatcher_, which uses both, so the dispatcher is destroyed
  // first while they still exist.
  FakeBodies bodies_;
  // One path for each use, so the tests can try either path with the wrong command.
  std::set<std::pair<std::string, PathUse>> chosen_{{"/home/u/consulta.mp3", PathUse::kRead},
                                                    {"/home/u/acta.txt", PathUse::kSave}};
  CommandDispatcher dispatcher_{bodies_,
                                [this](const std::string& path, PathUse use) {
                                  // Path and use must match as a pair. The set is searched at each
                                  // call, so a path a test inserts later counts from then on.
                                  return chosen_.count({path, use}) > 0;
                                },
                                "0.1.2"};
};

TEST_F(DispatcherTest, NamesMatchExactly) {
  // Near misses: other case, a blank at either end, a name cut short, a name with more after it,
  // and no name at all.
  for (const char* name : {"App_info", "app_info ", " app_info", "app_inf", "app_info_x", ""}) {
    SCOPED_TRACE(name);
    Reply reply;
    const auto kept = reply.invoke_reply();  // the caller's copy, for its own answer
    // False means the name is unknown and the reply is left untouched, so the caller can still
    // answer it. The same name through call() gets the "not found" error from the handler.
    EXPECT_FALSE(dispatcher_.dispatch_command({name, JsonValue(base::JsonObject{}), "main", kept}));
    EXPECT_FALSE(reply.ready());
    EXPECT_EQ(call(name), "error: Command " + std::string(name) + " not found");
  }
  // The dispatcher answers this one itself: FakeBodies has no such method, and the version is the
  // string given to the dispatcher in the fixture.
  EXPECT_EQ(call("app_info"), R"({"name":"Norquill","version":"0.1.2"})");
  // Adding or removing a command changes this count, so it has to be updated along with the table
  // of names.
  EXPECT_EQ(command_names().size(), 38u);
}

TEST_F(DispatcherTest, ArgumentsReachTheirBodies) {
  struct Case {
    const char* name;
    const char* args;
    const char* body;
  };
  // Each row gives a command, its JSON and the log entry its body must leave. For optional values
  // a missing key and an explicit null mean the same, as the rows for arm_text and count show.
  // Text arrives untrimmed: " hola " keeps its blanks.
  const Case cases[] = {
      {"set_specialty", R"({"specialty":"derecho"})", "set_specialty(derecho)"},
      {"set_advanced_spelling", R"({"on":false})", "set_advanced_spelling(false)"},
      {"save_templates", R"({"templates":[{"name":"nota","text":"Paciente"}]})",
       "save_templates(nota=Paciente)"},
      {"save_dictionary", R"({"entries":[{"spoken":"ibu","written":"ibuprofeno"}]})",
       "save_dictionary(ibu>ibuprofeno)"},
      {"parse_dictionary", R"({"text":"a = b"})", "parse_dictionary(a = b)"},
      {"dictionary_text", R"({"entries":[]})", "dictionary_text()"},
      {"arm_text", R"({"text":" hola "})", "arm_text(\" hola \")"},
      {"arm_text", R"({"text":null})", "arm_text(none)"},
      {"arm_text", R"({})", "arm_text(none)"},
      {"start_recording",
       R"({"path":"/home/u/consulta.mp3","speakers":true,"count":2,"precise":false})",
       "start_recording(/home/u/consulta.mp3,true,2,false)"},
      {"start_recording", R"({"path":"/home/u/consulta.mp3","speakers":false,"precise":true})",
       "start_recording(/home/u/consulta.mp3,false,none,true)"},
      {"start_recording",
       R"({"path":"/home/u/consulta.mp3","speakers":false,"count":null,"precise":true})",
       "start_recording(/home/u/consulta.mp3,false,none,true)"},
      {"recording_text", R"({"which":"transcript","names":["Ana","Luis"],"times":true})",
       "recording_text(transcript[Ana,Luis]+t)"},
      {"save_recording",
       R"({"path":"/home/u/acta.txt","which":"summary","names":[],"times":false})",
       "save_recording(/home/u/acta.txt,summary[])"},
      {"write_recording", R"({"which":"transcript","names":["Ana"],"times":false})",
       "write_recording(transcript[Ana])"},
      {"start_summary", R"({"names":["Ana"]})", "start_summary(Ana)"},
      // Keys the command does not read are ignored.
      {"engine_status", R"({"extra":1})", "engine_status"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args);
    const auto before = bodies_.calls().size();
    EXPECT_EQ(call(c.name, c.args), "null");
    const auto calls = bodies_.calls();
    // One entry more than before: the body ran exactly once, and no other body ran along with it.
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back(), c.body);
  }
}

TEST_F(DispatcherTest, ArgumentErrorsStopTheCallBeforeItsBody) {
  struct Case {
    const char* name;
    const char* args;
    const char* error;
  };
  // Arguments are checked before the path is. The save_recording row uses "/x", which was never
  // chosen, yet the error is about the missing key. A count is judged by its JSON kind and not by
  // its value, so 2.0 is refused just like 2.5, and the string "2" is refused too.
  const Case cases[] = {
      {"set_advanced_spelling", "{}", "command set_advanced_spelling missing required key on"},
      {"set_advanced_spelling", R"({"on":"true"})",
       "invalid args `on` for command `set_advanced_spelling`: invalid type: string \"true\", "
       "expected a boolean"},
      {"set_specialty", R"({"specialty":"Medicina"})",
       "invalid args `specialty` for command `set_specialty`: "},
      {"parse_dictionary", R"({"text":3})",
       "invalid args `text` for command `parse_dictionary`: invalid type: integer `3`, expected "
       "a string"},
      {"arm_text", R"({"text":false})",
       "invalid args `text` for command `arm_text`: invalid type: boolean `false`, expected a "
       "string"},
      {"start_summary", R"({"names":"Ana"})",
       "invalid args `names` for command `start_summary`: invalid type: string \"Ana\", expected "
       "a sequence"},
      {"recording_text", R"({"which":"transcript","names":["a",1],"times":true})",
       "invalid args `names` for command `recording_text`: invalid type: integer `1`, expected "
       "a string"},
      // Keys are read in order: the first failing one is named.
      {"recording_text", R"({"names":["a",1]})",
       "command recording_text missing required key which"},
      {"save_recording", R"({"path":"/x","which":"transcript","names":[]})",
       "command save_recording missing required key times"},
      {"save_dictionary", R"({"entries":[{"spoken":"a"}]})",
       "invalid args `entries` for command `save_dictionary`: "},
      {"start_recording",
       R"({"path":"/home/u/consulta.mp3","speakers":true,"count":-1,"precise":false})",
       "invalid args `count` for command `start_recording`: invalid value: integer `-1`, expected "
       "a non-negative integer"},
      {"start_recording",
       R"({"path":"/home/u/consulta.mp3","speakers":true,"count":2.5,"precise":false})",
       "invalid args `count` for command `start_recording`: invalid type: floating point `2.5`, "
       "expected a non-negative integer"},
      {"start_recording",
       R"({"path":"/home/u/consulta.mp3","speakers":true,"count":2.0,"precise":false})",
       "invalid args `count` for command `start_recording`: invalid type: floating point `2.0`, "
       "expected a non-negative integer"},
      {"start_recording",
       R"({"path":"/home/u/consulta.mp3","speakers":true,"count":"2","precise":false})",
       "invalid args `count` for command `start_recording`: invalid type: string \"2\", expected "
       "a non-negative integer"},
      {"start_recording", R"({"path":"/home/u/consulta.mp3","count":1})",
       "command start_recording missing required key speakers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args);
    const std::string answer = call(c.name, c.args);
    // Compares only as much of the answer as the row spells out. The rows that end in a colon and
    // a blank, such as the one for "Medicina", leave the rest of the message open.
    EXPECT_EQ(answer.substr(0, std::string("error: ").size() + std::string(c.error).size()),
              "error: " + std::string(c.error));
  }
  // Checked once after all rows: not a single one got as far as a body.
  EXPECT_TRUE(bodies_.calls().empty());
}

// The refusal is given even to the main window, with no arguments asked for and no body called.
TEST_F(DispatcherTest, VoiceAcceptAlwaysRefuses) {
  EXPECT_EQ(call("voice_accept"), "error: La donación de voz no está disponible.");
  EXPECT_TRUE(bodies_.calls().empty());
}

TEST_F(DispatcherTest, FileTypingAndServiceCommandsAnswerOnlyTheMainWindow) {
  for (const char* window : {"bubble", "review"}) {
    // The arguments are valid, so the window alone decides. voice_status would wait for
    // release_voice if it reached its body, so a missing refusal would show up as a call that does
    // not return in time.
    for (const auto& [name, args] : std::vector<std::pair<const char*, const char*>>{
             {"get_dictionary", "{}"},
             {"save_dictionary", R"({"entries":[]})"},
             {"arm_text", R"({"text":"hola"})"},
             {"write_recording", R"({"which":"transcript","names":[],"times":false})"},
             {"install_update", "{}"},
             {"voice_status", "{}"}}) {
      SCOPED_TRACE(std::string(window) + " " + name);
      EXPECT_EQ(call(name, args, window), "error: El comando " + std::string(name) +
                                              " no está permitido en la ventana " + window + ".");
    }
  }
  EXPECT_TRUE(bodies_.calls().empty());
  // The same window is let through for a command it may use, which shows that the refusals above
  // depend on the command as well as on the window.
  EXPECT_EQ(call("dictation_paused", "{}", "bubble"), "null");
  EXPECT_EQ(bodies_.calls(), std::vector<std::string>{"dictation_paused"});
}

TEST_F(DispatcherTest, OnlyPathsChosenInThisRunForThatUseAreTaken) {
  const std::string refused = "error: " + std::string(kPathNotChosenText);
  // The path is pasted into the JSON without escaping, so the paths used here must not contain
  // quotes or backslashes.
  const auto save = [this](const std::string& path) {
    return call("save_recording",
                R"({"path":")" + path + R"(","which":"transcript","names":[],"times":false})");
  };
  const auto read = [this](const std::string& path) {
    return call("start_recording",
                R"({"path":")" + path + R"(","speakers":false,"precise":false})");
  };
  EXPECT_EQ(save("/etc/passwd"), refused);
  // The whole path has to match. This one begins with a chosen path and is still refused.
  EXPECT_EQ(read("/home/u/consulta.mp3.bak"), refused);
  // A recording opened to be transcribed is never written over, and a save target is
  // never read.
  EXPECT_EQ(save("/home/u/consulta.mp3"), refused);
  EXPECT_EQ(read("/home/u/acta.txt"), refused);
  EXPECT_TRUE(bodies_.calls().empty());
  // The same path that was refused above now passes, because it was added for saving. The decision
  // rests on the set of chosen pairs and not on where the file lies.
  chosen_.insert({"/etc/passwd", PathUse::kSave});
  EXPECT_EQ(save("/etc/passwd"), "null");
}

TEST_F(DispatcherTest, TaskCommandsRunOffTheCallingThread) {
  Reply slow;
  // Sent directly and not through call(), which would wait for an answer that cannot come until
  // this test releases the body.
  ASSERT_TRUE(dispatcher_.dispatch_command(
      {"voice_status", JsonValue(base::JsonObject{}), "main", slow.invoke_reply()}));
  // Waits until the body has really started. Without this the checks below could run before the
  // slow command does, and would prove nothing.
  const auto worker = bodies_.voice_thread.get_future().get();
  EXPECT_NE(worker, std::this_thread::get_id());
  // While the slow body still runs, main commands and other tasks are answered.
  EXPECT_EQ(call("voice_withdraw"), "null");
  EXPECT_EQ(call("dictation_paused"), "null");
  // Both quick calls have been answered by now, so neither had to queue behind the blocked body.
  EXPECT_FALSE(slow.ready());
  // Must come before slow.get(), since the body is still waiting for it.
  bodies_.release_voice.set_value();
  EXPECT_TRUE(slow.get().ok());
  // voice_status was sent first but is logged last, because it writes its entry after the release.
  EXPECT_EQ(bodies_.calls(),
            (std::vector<std::string>{"voice_withdraw", "dictation_paused", "voice_status"}));
}

TEST(VoiceCommands, TableIsAnsweredUnchanged) {
  const JsonValue table = voice_commands_json();
  ASSERT_EQ(table.as_array()->size(), 18u);
  // Index 7 is the eighth row. Fields are read by position, so the order group, say, writes,
  // effect is part of what the page gets and must not change.
  const auto& row8 = *(*table.as_array())[7].as_object();
  EXPECT_EQ(row8[0].first, "group");
  EXPECT_EQ(row8[1].first, "say");
  EXPECT_EQ(row8[2].first, "writes");
  // The bytes are UTF-8 for an opening curly quote, an ellipsis and a closing curly quote, with
  // plain blanks between them.
  EXPECT_EQ(*row8[2].second.as_string(), "\xE2\x80\x9C \xE2\x80\xA6 \xE2\x80\x9D");
  // The literal is split before the C because a hex escape takes in every hex digit that follows:
  // "\xB0C" would be read as one escape and not as a degree sign followed by a letter.
  EXPECT_EQ(*(*(*table.as_array())[13].as_object())[2].second.as_string(),
            "temperatura 36,8 \xC2\xB0"
            "C");
  // The rows whose "writes" describes what the words do, not text that is written.
  std::vector<std::string> effects;
  // Collects the spoken words of the rows marked as effects. The comparison below also fixes their
  // order in the table, so moving one of these rows past another breaks it.
  for (const auto& row : *table.as_array()) {
    const auto& fields = *row.as_object();
    EXPECT_EQ(fields[3].first, "effect");
    if (*fields[3].second.as_bool()) effects.emplace_back(*fields[1].second.as_string());
  }
  EXPECT_EQ(effects, (std::vector<std::string>{"punto y aparte", "nuevo párrafo", "nueva línea",
                                               "borrar eso", "plantilla y el nombre"}));
}

}  // namespace
}  // namespace talmora::desktop::commands
