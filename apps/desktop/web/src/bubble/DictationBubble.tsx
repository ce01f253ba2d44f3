import { trackDictationState } from '../bridge/trackers';
import { BubbleMeter } from './BubbleMeter';
import { clipProvisional } from './clipProvisional';

const PROVISIONAL_LIMIT = 110;

// The bubble window's root: the dictation state as a state word, a meter and one line.
// It invokes nothing of its own; native code shows, places and hides its window.
export function DictationBubble() {
  const state = trackDictationState();
  const visible = state.listening || state.transcribing || state.notice !== '';
  const word = state.notice ? 'Aviso' : state.transcribing ? 'Transcribiendo…' : 'Escuchando';
  const provisional = state.notice ? '' : clipProvisional(state.provisional, PROVISIONAL_LIMIT);
  const line =
    state.notice ||
    provisional ||
    (state.transcribing
      ? 'El texto aparece en un momento donde está el cursor'
      : 'Suelte las teclas para terminar');
  return (
    <div className="bubble" data-view="bubble" data-visible={visible ? 'true' : 'false'} role="status">
      <div className="bubble-state">
        <span className="bubble-dot" data-live={state.listening ? 'true' : 'false'} />
        {word}
      </div>
      <BubbleMeter level={state.level} />
      <p className="bubble-text" data-tail={provisional ? 'true' : undefined}>
        {line}
      </p>
    </div>
  );
}
