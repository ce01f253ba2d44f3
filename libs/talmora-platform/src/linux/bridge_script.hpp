/*
 * Gives a page two fixed globals and three message channels to native code. invoke() posts a
 * command on the norquill handler and its promise settles with the native reply; listen() builds
 * on invoke() and fills the listeners map, which deliver() walks when native code runs
 * kDeliverCall. The script also posts on its own: one message on norquillDrawn after the
 * document's first painting, and one on norquillCaret when the measured caret differs from the
 * last one sent. The handler names must match those that the shell registers.
 */
#pragma once
// The page side of the bridge, injected into every page before its own scripts run.
// It is constant text: nothing from native code is ever pasted into it. The window's
// label is the host of the page's address; events arrive through deliver() with the
// event name and the payload's JSON text as arguments.

namespace talmora::platform::linux_backend {

// listen() adds its handler only after the native side has answered, so a refused command leaves
// no entry, and the function it returns sends unlisten once however often it is called. The
// payload is parsed once and shared by the handlers; one that throws is logged and the rest still
// run. caretQueued merges a burst of events into one timer run, which reads the focus after
// focusout and focusin have both passed. Listeners capture because an inner element's scroll does
// not bubble. With a field at left 100, the mark 30 into the copy and scrollLeft 10, x is 100 + 30
// - 10 = 120.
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
  // Tells the shell where the caret of the focused text box is drawn (CSS pixels of the
  // viewport), or null when no text box has the focus: dictation puts its bubble beside
  // it, as beside the caret of other programs. The caret inside a field is measured on
  // a hidden copy of the field's text laid out with the field's own style.
  const copiedStyle = [
    'boxSizing', 'width', 'height', 'borderTopWidth', 'borderRightWidth', 'borderBottomWidth',
    'borderLeftWidth', 'borderStyle', 'paddingTop', 'paddingRight', 'paddingBottom',
    'paddingLeft', 'fontStyle', 'fontVariant', 'fontWeight', 'fontStretch', 'fontSize',
    'lineHeight', 'fontFamily', 'textAlign', 'textTransform', 'textIndent', 'letterSpacing',
    'wordSpacing', 'tabSize', 'overflowWrap', 'wordBreak',
  ];
  const lineInputs = /^(text|search|email|url|tel|password)$/;
  const isTextBox = (el) =>
    el instanceof HTMLTextAreaElement ||
    (el instanceof HTMLInputElement && lineInputs.test(el.type));
  const caretOf = (box) => {
    const style = getComputedStyle(box);
    const copy = document.createElement('div');
    for (const name of copiedStyle) copy.style[name] = style[name];
    Object.assign(copy.style, {
      position: 'fixed',
      left: '0',
      top: '0',
      visibility: 'hidden',
      overflow: 'hidden',
      whiteSpace: box instanceof HTMLTextAreaElement ? 'pre-wrap' : 'pre',
    });
    const at = box.selectionDirection === 'backward' ? box.selectionStart : box.selectionEnd;
    copy.textContent = box.value.slice(0, at ?? box.value.length);
    const mark = document.createElement('span');
    mark.textContent = '\u200b';
    copy.appendChild(mark);
    document.documentElement.appendChild(copy);
    const field = box.getBoundingClientRect();
    const origin = copy.getBoundingClientRect();
    const spot = mark.getBoundingClientRect();
    copy.remove();
    return {
      x: field.left + spot.left - origin.left - box.scrollLeft,
      y: field.top + spot.top - origin.top - box.scrollTop,
      width: 1,
      height: spot.height,
    };
  };
  let reportedCaret = 'null';
  let caretQueued = false;
  const reportCaret = () => {
    caretQueued = false;
    const box = document.activeElement;
    const caret = isTextBox(box) ? caretOf(box) : null;
    const text = JSON.stringify(caret);
    if (text === reportedCaret) return;
    reportedCaret = text;
    window.webkit.messageHandlers.norquillCaret.postMessage(caret);
  };
  const caretMayHaveMoved = () => {
    if (caretQueued) return;
    caretQueued = true;
    setTimeout(reportCaret, 0);
  };
  for (const name of ['focusin', 'focusout', 'input', 'keyup', 'mouseup', 'scroll']) {
    document.addEventListener(name, caretMayHaveMoved, true);
  }
  document.addEventListener('selectionchange', caretMayHaveMoved);
  window.addEventListener('resize', caretMayHaveMoved);
  const api = Object.freeze({ label: window.location.host, invoke, listen });
  Object.defineProperty(window, '__NORQUILL__', { value: api });
  Object.defineProperty(window, '__NORQUILL_DELIVER__', { value: deliver });
})();)JS";

// Body of the async function that the shell's emit() runs in each loaded window it addresses. The
// names event and payload are the keys of the argument dictionary built there, so a rename must be
// made in both places. payload stays JSON text, for instance {"a":1} as a string, because
// deliver() parses it itself. The test makes the call do nothing in a document where the bridge
// has not defined the function.
inline constexpr const char* kDeliverCall =
    "if (window.__NORQUILL_DELIVER__) window.__NORQUILL_DELIVER__(event, payload);";

}  // namespace talmora::platform::linux_backend
