import { trackDictationState } from '../bridge/trackers';

// The bubble window's root: follows the dictation state and shows what it says.
export function BubbleWindow() {
  const state = trackDictationState();
  const visible = state.listening || state.transcribing || state.notice !== '';
  const line = state.notice || state.provisional;
  return (
    <div className="bubble" data-view="bubble" data-visible={visible ? 'true' : 'false'} role="status">
      <div className="bubble-state">
        <span className="bubble-dot" data-live={state.listening ? 'true' : 'false'} />
      </div>
      <div className="meter" aria-hidden="true" />
      <p className="bubble-text">{line}</p>
    </div>
  );
}
