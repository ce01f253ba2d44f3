// Typing with XTest. A character whose keysym the keymap has is typed with its key
// (plus Shift for the second level). The others are put on spare key codes (codes with
// no keysym at all) for one chunk of text, typed, and the codes are cleared again.
// Every mapping change costs every X client (the window manager most), so a chunk
// maps as many characters as there are spare codes in one request.

#include "x11_display.hpp"  // first: see there

#include <map>
#include <mutex>
#include <vector>

#include "synthetic_ledger.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/platform/linux/linux_backend.hpp"
#include "x11_keys.hpp"

namespace talmora::platform::linux_backend {

namespace {

// GTK reads the keymap lazily when it handles a key event: restoring the mapping
// before the target has processed the keys turns them into the restored keysyms.
// 50 ms held for a busy target on this kind of machine; 20 ms lost characters.
constexpr auto kRemapSettle = std::chrono::milliseconds(60);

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

  base::Result<TypingReport> type_text(std::string_view utf8) override {
    std::lock_guard lock(mutex_);
    Display* d = display_.get();
    const std::u32string text = base::to_u32(utf8);
    TypingReport report{0, text.size()};
    if (text.empty()) return report;
    release_modifiers_locked();
    const bool caps = caps_lock_on();
    if (caps) tap(XKeysymToKeycode(d, XK_Caps_Lock));

    std::vector<KeyCode> spares = spare_keycodes();
    size_t i = 0;
    base::Status failure;
    while (i < text.size()) {
      // One chunk: characters up to the point where the spare codes run out.
      std::map<KeySym, KeyCode> mapped;
      std::vector<Key> keys;
      size_t end = i;
      for (; end < text.size(); ++end) {
        Key key = plan(text[end]);
        if (key.code == 0 && !key.spare) break;
        if (key.spare) {
          auto it = mapped.find(key.sym);
          if (it == mapped.end()) {
            if (mapped.size() == spares.size()) break;
            it = mapped.emplace(key.sym, spares[mapped.size()]).first;
          }
          key.code = it->second;
        }
        keys.push_back(key);
      }
      if (keys.empty()) {
        failure = spares.empty() && end < text.size() && plan(text[end]).spare
                      ? base::error("No hay teclas libres en el teclado para escribir «" +
                                    base::to_utf8(text[end]) + "».")
                      : base::error("No se puede escribir «" + base::to_utf8(text[end]) + "».");
        break;
      }
      if (!mapped.empty()) set_spare_mapping(spares, mapped);
      for (const Key& key : keys) {
        if (key.shift) press(shift_code(), true);
        press(key.code, true);
        press(key.code, false);
        if (key.shift) press(shift_code(), false);
      }
      XSync(d, False);
      report.sent += keys.size();
      if (!mapped.empty()) {
        clock_.sleep_for(kRemapSettle);
        set_spare_mapping(spares, {});
      }
      i = end;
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

  // One request over the whole spare range; a code not in `mapped` gets no keysym.
  void set_spare_mapping(const std::vector<KeyCode>& spares,
                         const std::map<KeySym, KeyCode>& mapped) {
    if (spares.empty()) return;
    Display* d = display_.get();
    const KeyCode first = spares.front();
    const KeyCode last = spares.back();
    const int count = last - first + 1;
    int per = 0;
    KeySym* current = XGetKeyboardMapping(d, first, count, &per);
    if (!current) return;
    std::vector<KeySym> table(static_cast<size_t>(count) * 2, NoSymbol);
    for (int i = 0; i < count; ++i) {
      table[i * 2] = per > 0 ? current[i * per] : NoSymbol;
      table[i * 2 + 1] = per > 1 ? current[i * per + 1] : NoSymbol;
    }
    XFree(current);
    for (KeyCode code : spares) {
      table[(code - first) * 2] = NoSymbol;
      table[(code - first) * 2 + 1] = NoSymbol;
    }
    for (const auto& [sym, code] : mapped) {
      // The same keysym on both levels: Shift and Caps Lock do not change it.
      table[(code - first) * 2] = sym;
      table[(code - first) * 2 + 1] = sym;
    }
    XChangeKeyboardMapping(d, first, 2, table.data(), count);
    XSync(d, False);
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
