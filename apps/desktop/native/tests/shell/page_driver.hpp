#pragma once
// The windows of a running program as a user meets them, read from outside through the
// accessibility bus as a screen reader reads them: a control found by its role and
// name once it shows (and is enabled), clicked with the pointer at its middle, and the
// text a window shows. Every look waits for its condition instead of for a fixed time.

#include <atspi/atspi.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/desktop_support.hpp"

namespace talmora::desktop::test_support {

struct AccessibleUnref {
  void operator()(AtspiAccessible* a) const {
    if (a) g_object_unref(a);
  }
};
using AccessiblePtr = std::unique_ptr<AtspiAccessible, AccessibleUnref>;

// A rectangle on the screen, in pixels.
struct ScreenBox {
  int x = 0, y = 0, width = 0, height = 0;
};

class PageDriver {
 public:
  explicit PageDriver(pid_t program) : program_(program) { atspi_init(); }

  // The first element of `role` (any role: ATSPI_ROLE_INVALID) named `name` (a name
  // ending in "*": whose name starts with the rest), in any shown window of the program;
  // none when it does not show in time.
  std::optional<ScreenBox> find(AtspiRole role, std::string_view name,
                                std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::optional<ScreenBox> box;
    platform::testing::eventually(
        [&] {
          box = with_element(role, name, [](AtspiAccessible* a) { return extents(a); });
          return box.has_value();
        },
        limit);
    return box;
  }

  // Clicks the element at its middle once it shows and is enabled, scrolled into view.
  bool click(AtspiRole role, std::string_view name,
             std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::optional<ScreenBox> box;
    platform::testing::eventually(
        [&] {
          box = with_element(role, name, [](AtspiAccessible* a) -> std::optional<ScreenBox> {
            if (!has_state(a, ATSPI_STATE_ENABLED) || !has_state(a, ATSPI_STATE_SENSITIVE)) {
              return std::nullopt;
            }
            // Scrolled into view as the user would.
            if (AtspiComponent* component = atspi_accessible_get_component_iface(a)) {
              (void)atspi_component_scroll_to(component, ATSPI_SCROLL_ANYWHERE, nullptr);
              g_object_unref(component);
            }
            return extents(a);
          });
          return box.has_value();
        },
        limit);
    if (!box) return false;
    const std::string command = "xdotool mousemove " + std::to_string(box->x + box->width / 2) +
                                " " + std::to_string(box->y + box->height / 2) + " click 1";
    return std::system(command.c_str()) == 0;
  }

  // The text of the first element of `role` named `name` (a text box's contents); none
  // when there is none.
  std::optional<std::string> text_of(AtspiRole role, std::string_view name) {
    return with_element(role, name, [](AtspiAccessible* a) { return text(a); });
  }

  // Where the first occurrence of `needle` in the text of an element of `role` is drawn
  // on the screen; none when no such text shows within the limit.
  std::optional<ScreenBox> text_box(AtspiRole role, std::string_view needle,
                                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::optional<ScreenBox> box;
    platform::testing::eventually(
        [&] {
          visit([&](AtspiAccessible* a) {
            if (atspi_accessible_get_role(a, nullptr) != role) return false;
            const auto t = text(a);
            const auto at = t ? t->find(needle) : std::string::npos;
            if (at == std::string::npos) return false;
            AtspiText* iface = atspi_accessible_get_text_iface(a);
            if (!iface) return false;
            // Offsets count characters, not bytes.
            const auto start = static_cast<gint>(g_utf8_strlen(t->data(), at));
            const auto end = start + static_cast<gint>(g_utf8_strlen(needle.data(), needle.size()));
            AtspiRect* r =
                atspi_text_get_range_extents(iface, start, end, ATSPI_COORD_TYPE_SCREEN, nullptr);
            g_object_unref(iface);
            if (r && r->width > 0 && r->height > 0)
              box = ScreenBox{r->x, r->y, r->width, r->height};
            g_free(r);
            return box.has_value();
          });
          return box.has_value();
        },
        limit);
    return box;
  }

  // Whether a window of the program shows `needle` in the name or the text of one of
  // its elements within the limit.
  bool shows_text(std::string_view needle,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return platform::testing::eventually(
        [&] {
          bool found = false;
          visit([&](AtspiAccessible* a) {
            gchar* name = atspi_accessible_get_name(a, nullptr);
            found = name && std::string_view(name).find(needle) != std::string_view::npos;
            g_free(name);
            if (auto t = text(a); t && t->find(needle) != std::string::npos) found = true;
            return found;
          });
          return found;
        },
        limit);
  }

 private:
  template <class F>
  auto with_element(AtspiRole role, std::string_view name, F&& read)
      -> decltype(read(std::declval<AtspiAccessible*>())) {
    decltype(read(std::declval<AtspiAccessible*>())) out;
    visit([&](AtspiAccessible* a) {
      if (role != ATSPI_ROLE_INVALID && atspi_accessible_get_role(a, nullptr) != role) return false;
      gchar* own = atspi_accessible_get_name(a, nullptr);
      const bool named =
          own &&
          (name.ends_with('*') ? std::string_view(own).starts_with(name.substr(0, name.size() - 1))
                               : std::string_view(own) == name);
      g_free(own);
      if (named) out = read(a);
      return out.has_value();
    });
    return out;
  }

  // Depth-first over the elements of the program's shown windows until `stop` says so.
  void visit(const std::function<bool(AtspiAccessible*)>& stop) {
    // The list of applications follows the registry's signals, which arrive through the
    // default main context: an application that started since is known after them.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    AccessiblePtr desktop(atspi_get_desktop(0));
    const int apps = atspi_accessible_get_child_count(desktop.get(), nullptr);
    for (int i = 0; i < apps; ++i) {
      AccessiblePtr app(atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
      if (!app || atspi_accessible_get_process_id(app.get(), nullptr) != guint(program_)) continue;
      // States and children change under us: nothing read before counts.
      atspi_accessible_clear_cache(app.get());
      int budget = 5000;
      if (walk(app.get(), 0, budget, stop)) return;
    }
  }

  static bool walk(AtspiAccessible* node, int depth, int& budget,
                   const std::function<bool(AtspiAccessible*)>& stop) {
    if (--budget < 0 || depth > 60) return false;
    // A window that does not show is left out. Inside a shown window every element
    // counts: GTK's containers do not say that they show, nor does a page's element
    // scrolled out of view.
    if (depth == 1 && !has_state(node, ATSPI_STATE_SHOWING)) return false;
    if (stop(node)) return true;
    const int children = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < children; ++i) {
      AccessiblePtr child(atspi_accessible_get_child_at_index(node, i, nullptr));
      if (child && walk(child.get(), depth + 1, budget, stop)) return true;
    }
    return false;
  }

  static bool has_state(AtspiAccessible* a, AtspiStateType state) {
    AtspiStateSet* set = atspi_accessible_get_state_set(a);
    const bool in = set && atspi_state_set_contains(set, state);
    if (set) g_object_unref(set);
    return in;
  }

  static std::optional<ScreenBox> extents(AtspiAccessible* a) {
    AtspiComponent* component = atspi_accessible_get_component_iface(a);
    if (!component) return std::nullopt;
    AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    g_object_unref(component);
    if (!r) return std::nullopt;
    ScreenBox box{r->x, r->y, r->width, r->height};
    g_free(r);
    if (box.width <= 0 || box.height <= 0) return std::nullopt;
    return box;
  }

  static std::optional<std::string> text(AtspiAccessible* a) {
    AtspiText* t = atspi_accessible_get_text_iface(a);
    if (!t) return std::nullopt;
    const gint count = atspi_text_get_character_count(t, nullptr);
    gchar* chars = count > 0 ? atspi_text_get_text(t, 0, count, nullptr) : g_strdup("");
    g_object_unref(t);
    if (!chars) return std::nullopt;
    std::string out = chars;
    g_free(chars);
    return out;
  }

  pid_t program_;
};

}  // namespace talmora::desktop::test_support
