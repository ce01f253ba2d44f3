// A real GTK window with WebKit: the page comes from the in-memory asset table under
// the content security policy, calls native code through invoke, and receives events.

#include <algorithm>
#include <map>
#include <string>

#include "desktop_support.hpp"
#include "talmora/base/json.hpp"
#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::platform {
namespace {

using base::JsonValue;
using testing::Mailbox;

constexpr const char* kIndex = R"HTML(<!doctype html>
<html lang="es-CO"><head><meta charset="UTF-8"><title>Prueba</title>
<script>window.inlineRan = true;</script>
<script type="module" crossorigin src="/assets/app.js"></script>
</head><body><div id="root"></div></body></html>)HTML";

constexpr const char* kScript = R"JS(
const api = window.__NORQUILL__;
const steps = { label: api.label, inlineRan: window.inlineRan === true };
steps.echo = await api.invoke('echo', { text: 'Ñandú, café 😀', n: 3 });
try {
  await api.invoke('fail', {});
  steps.fail = null;
} catch (e) {
  steps.fail = String(e && e.message !== undefined ? e.message : e);
}
await api.listen('greeting', (e) => {
  api.invoke('got', { payload: e.payload });
  window.location.assign('app://other/index.html');
  setTimeout(() => api.invoke('still-here', { href: window.location.href }), 700);
});
await api.invoke('report', steps);
)JS";

constexpr const char* kOrderIndex = R"HTML(<!doctype html>
<html><head><script type="module" src="/assets/order.js"></script></head><body></body></html>)HTML";

// Subscribes, asks for a snapshot, and records events and the answer as they arrive.
constexpr const char* kOrderScript = R"JS(
const api = window.__NORQUILL__;
const seen = [];
await api.listen('state', (e) => seen.push(e.payload));
api.invoke('snapshot', {}).then((v) => seen.push(v));
setTimeout(() => api.invoke('report-order', { seen }), 1000);
)JS";

struct Recorded {
  std::map<std::string, JsonValue> calls;  // command -> args of its last call
};

class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TALMORA_REQUIRE_DESKTOP();
    ShellOptions options;
    options.content_security_policy = "default-src 'self'; script-src 'self'";
    options.assets = [](std::string_view path) -> std::optional<std::string> {
      if (path == "/index.html") return std::string(kIndex);
      if (path == "/assets/app.js") return std::string(kScript);
      if (path == "/order.html") return std::string(kOrderIndex);
      if (path == "/assets/order.js") return std::string(kOrderScript);
      return std::nullopt;
    };
    options.on_invoke = [this](InvokeRequest request, InvokeReply reply) {
      if (request.command == "echo") {
        reply(JsonValue(base::JsonObject{
            {"window", request.window}, {"origin", request.origin}, {"args", request.args}}));
      } else if (request.command == "snapshot") {
        // A change stored before the snapshot was read, the answer, a change after it:
        // the page must see them in this order, although the answer is given at once
        // on this thread and the events are queued.
        shell_->emit_all("state", JsonValue("A"));
        reply(JsonValue("B"));
        shell_->emit_all("state", JsonValue("C"));
      } else if (request.command == "fail") {
        reply(base::error("No se pudo guardar: disco lleno"));
      } else {
        reply(JsonValue(nullptr));
      }
      calls_.update([&](auto& v) {
        if (!v) v.emplace();
        v->calls[request.command] = request.args;
      });
    };
    auto shell = linux_backend::create_gtk_shell(std::move(options));
    ASSERT_TRUE(shell.ok()) << shell.error().message;
    shell_ = std::move(shell.value());
  }

  bool called(const std::string& command) {
    return calls_.wait([&](const Recorded& r) { return r.calls.count(command) > 0; })
        .value_or(Recorded{})
        .calls.count(command);
  }
  JsonValue args_of(const std::string& command) {
    auto r = calls_.wait([&](const Recorded& r) { return r.calls.count(command) > 0; });
    return r ? r->calls.at(command) : JsonValue();
  }

  Mailbox<Recorded> calls_;
  std::unique_ptr<Shell> shell_;
};

// The page's objects cross two JavaScript contexts and come back with their members in
// no promised order (seen flipped now and then); commands read members by key.
JsonValue sorted_members(const JsonValue& v) {
  if (const auto* array = v.as_array()) {
    base::JsonArray out;
    for (const auto& item : *array) out.push_back(sorted_members(item));
    return JsonValue(std::move(out));
  }
  if (const auto* object = v.as_object()) {
    base::JsonObject out;
    for (const auto& [key, value] : *object) out.emplace_back(key, sorted_members(value));
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return JsonValue(std::move(out));
  }
  return v;
}

std::string canonical_json(const JsonValue& v) {
  return base::write_json_compact(sorted_members(v));
}

const JsonValue* member(const JsonValue& v, std::string_view key) {
  const auto* object = v.as_object();
  return object ? base::json_lookup(*object, key).value : nullptr;
}

TEST_F(WebViewTest, PageFromAssetTableCallsNativeAndReceivesEvents) {
  WindowOptions window;
  window.label = "main";
  window.title = "Norquill";
  window.inner_size = LogicalSize{400, 300};
  window.visible = true;
  auto created = shell_->create_window(window);
  ASSERT_TRUE(created.ok()) << created.error().message;

  const JsonValue report = args_of("report");
  ASSERT_TRUE(member(report, "label")) << base::write_json_compact(report);
  EXPECT_EQ(*member(report, "label"), JsonValue("main"));
  // The inline script is refused by the policy header; the module script ran.
  EXPECT_EQ(*member(report, "inlineRan"), JsonValue(false));
  // The invoke round trip keeps the text intact and says who called.
  const JsonValue* echo = member(report, "echo");
  ASSERT_TRUE(echo);
  EXPECT_EQ(*member(*echo, "window"), JsonValue("main"));
  EXPECT_EQ(*member(*echo, "origin"), JsonValue("app://main"));
  EXPECT_EQ(canonical_json(*member(*echo, "args")), R"({"n":3,"text":"Ñandú, café 😀"})");
  // An error answer rejects the promise with its text unchanged.
  EXPECT_EQ(*member(report, "fail"), JsonValue("No se pudo guardar: disco lleno"));

  const JsonValue listen = args_of("plugin:event|listen");
  EXPECT_EQ(*member(listen, "event"), JsonValue("greeting"));

  // An event to another window does not reach this page; one to it does.
  shell_->emit_to("bubble", "greeting", JsonValue(base::JsonObject{{"to", "bubble"}}));
  shell_->emit_to("main", "greeting",
                  JsonValue(base::JsonObject{{"texto", "¿Listo? ✓"}, {"n", 7}}));
  const JsonValue got = args_of("got");
  EXPECT_EQ(canonical_json(got), R"({"payload":{"n":7,"texto":"¿Listo? ✓"}})");

  // The page tried to navigate to another origin: it is still where it was.
  const JsonValue still = args_of("still-here");
  EXPECT_EQ(*member(still, "href"), JsonValue("app://main/index.html"));
}

TEST_F(WebViewTest, AnswersAndEventsReachThePageInTheOrderTheyWereSent) {
  WindowOptions window;
  window.label = "order";
  window.page = "/order.html";
  window.inner_size = LogicalSize{200, 100};
  ASSERT_TRUE(shell_->create_window(window).ok());
  EXPECT_EQ(canonical_json(args_of("report-order")), R"({"seen":["A","B","C"]})");
}

TEST_F(WebViewTest, WindowLabelsAreCheckedAndUnique) {
  struct Case {
    std::string label;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"review", true}, {"review", false}, {"", false}, {"Main", false}, {"a/b", false},
  };
  for (const auto& c : cases) {
    WindowOptions options;
    options.label = c.label;
    EXPECT_EQ(shell_->create_window(options).ok(), c.ok) << c.label;
  }
  EXPECT_TRUE(shell_->window("review"));
  EXPECT_FALSE(shell_->window("missing"));
}

}  // namespace
}  // namespace talmora::platform
