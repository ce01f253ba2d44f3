#pragma once
// The page side of the bridge, injected into every page before its own scripts run.
// It is constant text: nothing from native code is ever pasted into it. The window's
// label is the host of the page's address; events arrive through deliver() with the
// event name and the payload's JSON text as arguments.

namespace talmora::platform::linux_backend {

inline constexpr const char* kBridgeScript = R"JS((() => {
  const channel = window.webkit.messageHandlers.norquill;
  const listeners = new Map();
  let nextId = 1;
  const invoke = (command, args) =>
    channel.postMessage({ cmd: String(command), args: args === undefined ? {} : args });
  const listen = async (event, handler) => {
    const id = nextId++;
    await invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: id });
    listeners.set(id, { event, handler });
    return async () => {
      if (listeners.delete(id)) {
        await invoke('plugin:event|unlisten', { event, eventId: id });
      }
    };
  };
  const deliver = (event, payloadText) => {
    const payload = JSON.parse(payloadText);
    for (const [id, entry] of listeners) {
      if (entry.event !== event) continue;
      try {
        entry.handler({ event, id, payload });
      } catch (error) {
        console.error(error);
      }
    }
  };
  // Tells the shell once the page has painted the first element it put into the document
  // after the document itself was read: a window shown before then stays unseen until
  // this message, so that it never shows an empty frame.
  const watchFirstDrawing = () => {
    // Two frames after the first element: the one that draws it has been painted.
    const drawn = () =>
      requestAnimationFrame(() =>
        requestAnimationFrame(() => window.webkit.messageHandlers.norquillDrawn.postMessage(null)),
      );
    const body = document.body;
    if (!body) return drawn();
    const observer = new MutationObserver((changes) => {
      if (changes.some((c) => [...c.addedNodes].some((n) => n.nodeType === Node.ELEMENT_NODE))) {
        observer.disconnect();
        drawn();
      }
    });
    observer.observe(body, { childList: true, subtree: true });
  };
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', watchFirstDrawing, { once: true });
  } else {
    watchFirstDrawing();
  }
  const api = Object.freeze({ label: window.location.host, invoke, listen });
  Object.defineProperty(window, '__NORQUILL__', { value: api });
  Object.defineProperty(window, '__NORQUILL_DELIVER__', { value: deliver });
})();)JS";

inline constexpr const char* kDeliverCall =
    "if (window.__NORQUILL_DELIVER__) window.__NORQUILL_DELIVER__(event, payload);";

}  // namespace talmora::platform::linux_backend
