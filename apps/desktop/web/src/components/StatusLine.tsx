export type DotState = 'ok' | 'pending' | 'error';

/** A coloured dot and a text: how the screens say whether something works. */
export function StatusLine({ state, text }: { state: DotState; text: string }) {
  return (
    <div className="status">
      <span className="dot" data-state={state} /> {text}
    </div>
  );
}
