// Typing with XTest. A character whose keysym the keymap has is typed with its key
// (plus Shift for the second level). The others are put on spare key codes (codes with
// no keysym at all) and stay there while the injector lives, so the accented letters
// and signs of a dictation are mapped once and then typed like any other key. A spare
// code is given a new keysym only when every one is taken, and only once the target
// has had time to read the key sent on it last: the toolkit translates a key code when
// it handles the event, with the mapping of that moment. Every mapping change costs
// every X client (the window manager most), so they are kept rare.
#include "x11_display.hpp"  // first: see there

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "synthetic_ledger.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/platform/linux/linux_backend.hpp"
#include "x11_keys.hpp"

namespace talmora::platform::linux_backend {

namespace {

// GTK reads the keymap lazily when it handles a key event: changing a code's mapping
// before the target has processed the keys sent on it turns them into the new keysym.
// 50 ms held for a busy target on an idle machine, 20 ms lost characters; a loaded
// machine needs more, and a spare code is seldom reused, so the wait is generous.
constexpr auto kRemapSettle = std::chrono::milliseconds(250);

struct Key {
  KeyCode code = 0;
  bool shift = false;
  bool spare = false;  // needs a temporary mapping
  KeySym sym = NoSymbol;
};

KeySym keysym_for(char32_t c) {
  if (c == U'\n') return XK_Return;
  if (c == U'\t') return XK_Tab;
  if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff)) return static_cast<KeySym>(c);
  return static_cast<KeySym>(0x01000000 | c);
}

class X11KeyInjector final : public KeyInjector {
 public:
  X11KeyInjector(DisplayPtr display, base::Clock& clock)
      : display_(std::move(display)), clock_(clock) {}

  base::Status release_modifiers() override {
    std::lock_guard lock(mutex_);
    release_modifiers_locked();
    return {};
  }

  ~X11KeyInjector() override {
    std::lock_guard lock(mutex_);
    for (const auto& [sym, code] : mapped_) set_mapping(code, NoSymbol);
    XSync(display_.get(), False);
  }

  base::Result<TypingReport> type_text(std::string_view utf8) override {
    std::lock_guard lock(mutex_);
    Display* d = display_.get();
    const std::u32string text = base::to_u32(utf8);
    TypingReport report{0, text.size()};
    if (text.empty()) return report;
    release_modifiers_locked();
    const bool caps = caps_lock_on();
    if (caps) tap(XKeysymToKeycode(d, XK_Caps_Lock));

    base::Status failure;
    for (char32_t c : text) {
      Key key = plan(c);
      if (key.spare) {
        auto code = spare_code_for(key.sym);
        if (!code) {
          failure = base::error("No hay teclas libres en el teclado para escribir «" +
                                base::to_utf8(c) + "».");
          break;
        }
        key.code = *code;
      }
      if (key.code == 0) {
        failure = base::error("No se puede escribir «" + base::to_utf8(c) + "».");
        break;
      }
      if (key.shift) press(shift_code(), true);
      press(key.code, true);
      press(key.code, false);
      if (key.shift) press(shift_code(), false);
      if (key.spare) last_used_[key.code] = clock_.now();
      ++report.sent;
    }
    if (caps) tap(XKeysymToKeycode(d, XK_Caps_Lock));
    XSync(d, False);
    if (!failure.ok()) return failure.error();
    return report;
  }

 private:
  Key plan(char32_t c) {
    Display* d = display_.get();
    Key key;
    key.sym = keysym_for(c);
    if (mapped_.count(key.sym)) {
      key.spare = true;
      return key;
    }
    const KeyCode code = XKeysymToKeycode(d, key.sym);
    if (code != 0) {
      if (XkbKeycodeToKeysym(d, code, 0, 0) == key.sym) {
        key.code = code;
        return key;
      }
      if (XkbKeycodeToKeysym(d, code, 0, 1) == key.sym) {
        key.code = code;
        key.shift = true;
        return key;
      }
    }
    key.spare = true;
    return key;
  }

  std::vector<KeyCode> spare_keycodes() {
    Display* d = display_.get();
    int min = 0, max = 0;
    XDisplayKeycodes(d, &min, &max);
    int per = 0;
    KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
    std::vector<KeyCode> out;
    if (!syms) return out;
    // Key code 8 is skipped: some servers and toolkits treat it specially.
    for (int code = std::max(min, 9); code <= max; ++code) {
      bool empty = true;
      for (int level = 0; level < per; ++level) {
        if (syms[(code - min) * per + level] != NoSymbol) empty = false;
      }
      if (empty) out.push_back(static_cast<KeyCode>(code));
    }
    XFree(syms);
    return out;
  }

  // The code that carries the keysym: already ours, a free spare code, or the one of
  // ours used longest ago, once the target has had time to read its last key.
  std::optional<KeyCode> spare_code_for(KeySym sym) {
    if (auto it = mapped_.find(sym); it != mapped_.end()) return it->second;
    std::optional<KeyCode> code;
    for (KeyCode free : spare_keycodes()) {
      if (!last_used_.count(free)) {
        code = free;
        break;
      }
    }
    if (!code) {
      if (last_used_.empty()) return std::nullopt;
      auto oldest = last_used_.begin();
      for (auto it = last_used_.begin(); it != last_used_.end(); ++it) {
        if (it->second < oldest->second) oldest = it;
      }
      code = oldest->first;
      XSync(display_.get(), False);
      const auto settled = oldest->second + kRemapSettle;
      if (clock_.now() < settled) clock_.sleep_for(settled - clock_.now());
      std::erase_if(mapped_, [&](const auto& entry) { return entry.second == *code; });
    }
    set_mapping(*code, sym);
    mapped_[sym] = *code;
    last_used_[*code] = clock_.now();
    return code;
  }

  // The same keysym on both levels: Shift and Caps Lock do not change it.
  void set_mapping(KeyCode code, KeySym sym) {
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(display_.get(), code, 2, syms, 1);
    XSync(display_.get(), False);
  }

  bool caps_lock_on() {
    XkbStateRec state{};
    if (XkbGetState(display_.get(), XkbUseCoreKbd, &state) != Success) return false;
    return (state.locked_mods & LockMask) != 0;
  }

  KeyCode shift_code() { return XKeysymToKeycode(display_.get(), XK_Shift_L); }

  void press(KeyCode code, bool down) {
    SyntheticLedger::instance().record(code, down);
    XTestFakeKeyEvent(display_.get(), code, down ? True : False, CurrentTime);
  }

  void tap(KeyCode code) {
    if (code == 0) return;
    press(code, true);
    press(code, false);
  }

  void release_modifiers_locked() {
    Display* d = display_.get();
    char keys[32] = {};
    XQueryKeymap(d, keys);
    for (int code = 8; code < 256; ++code) {
      if (!(keys[code / 8] & (1 << (code % 8)))) continue;
      const KeySym sym = XkbKeycodeToKeysym(d, static_cast<KeyCode>(code), 0, 0);
      if (is_modifier_keysym(sym)) press(static_cast<KeyCode>(code), false);
    }
    XSync(d, False);
  }

  std::mutex mutex_;
  DisplayPtr display_;
  base::Clock& clock_;
  std::map<KeySym, KeyCode> mapped_;                     // our keysyms on spare codes
  std::map<KeyCode, base::Clock::TimePoint> last_used_;  // our spare codes
};

}  // namespace

base::Result<std::unique_ptr<KeyInjector>> create_x11_key_injector() {
  auto display = open_display();
  if (!display.ok()) return display.error();
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display->get(), &event_base, &error_base, &major, &minor)) {
    return base::error("El servidor X11 no permite escribir teclas sintéticas (XTest).");
  }
  return std::unique_ptr<KeyInjector>(
      std::make_unique<X11KeyInjector>(std::move(display.value()), base::system_clock()));
}

}  // namespace talmora::platform::linux_backend
