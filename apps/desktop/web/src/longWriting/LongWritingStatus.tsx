import { invoke } from '../bridge/native';
import { ShortcutKeys, shortcutLabel } from '../platform';
import { formatCount, pausedText, writingPercent, type LongWriting } from './longWriting';

/** The one paragraph that says how far the typing of a long text has come. */
export function LongWritingMessage({ writing }: { writing: LongWriting }) {
  switch (writing.kind) {
    case 'none':
      return null;
    case 'armed':
      return (
        <p className="message" role="status">
          Haga clic en su documento, donde quiere el texto, y oprima <ShortcutKeys />
          {`. Para detener la escritura, haga clic en otra ventana. Mientras el texto espera, ${shortcutLabel} lo escribe en vez de dictar.`}
        </p>
      );
    case 'writing':
      return (
        <p className="message" role="status">
          {`Escribiendo: ${formatCount(writing.written)} de ${formatCount(writing.total)} palabras (${writingPercent(writing.written, writing.total)} %). No use el teclado ni el ratón hasta que termine.`}
        </p>
      );
    case 'paused':
      return (
        <p className="message" data-tone="error" role="alert">
          {pausedText(writing.written, writing.total, writing.reason)}
        </p>
      );
    case 'done':
      return (
        <p className="message" data-tone="ok" role="status">
          {`Listo: se escribieron las ${formatCount(writing.total)} palabras.`}
        </p>
      );
  }
}

/** The message and, while a text waits or is being typed, the button that drops it. */
export function LongWritingStatus({ writing }: { writing: LongWriting }) {
  if (writing.kind === 'none') return null;
  return (
    <>
      <LongWritingMessage writing={writing} />
      {writing.kind !== 'done' ? (
        <button
          type="button"
          className="btn btn-quiet"
          onClick={() => {
            invoke('cancel_long').catch(() => {});
          }}
        >
          Cancelar la escritura
        </button>
      ) : null}
    </>
  );
}
