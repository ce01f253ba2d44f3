import { useEffect, useRef, useState } from 'react';
import { errorText, invoke } from '../bridge/native';
import { trackComponentStatus } from '../bridge/trackers';
import { formatSizeProgress } from '../format';
import type { LongWriting } from '../longWriting/longWriting';
import type { SavedText } from './recordingFormat';
import { useFocusLanding } from '../components/focusLanding';
import { workingLine, type SummaryState } from './recordingState';

interface Props {
  summary: SummaryState;
  names: string[];
  busy: boolean;
  writing: LongWriting;
  writeToDocument(which: SavedText): void;
  saveToFile(which: SavedText): void;
  setError(text: string): void;
}

/** A summary of the ready transcript, written by the local model. */
export function SummaryCard({ summary, names, busy, writing, writeToDocument, saveToFile, setError }: Props) {
  const [summaryText, setSummaryText] = useState('');
  const model = trackComponentStatus('resumen');
  const request = useRef(0);
  // A button of the card that goes away with the summary's state leaves the focus on
  // the card's heading.
  const headingRef = useRef<HTMLHeadingElement>(null);
  useFocusLanding(summary.kind, headingRef);

  useEffect(() => {
    const asked = ++request.current;
    setSummaryText('');
    if (summary.kind !== 'ready') return;
    const apply = (value: string) => {
      if (asked === request.current) setSummaryText(value);
    };
    invoke<unknown>('recording_text', { which: 'resumen', names: [], times: false }).then(
      (reply) => apply(typeof reply === 'string' ? reply : ''),
      () => apply(''),
    );
  }, [summary]);

  const requestSummary = () => {
    setError('');
    invoke('start_summary', { names }).catch((error: unknown) => setError(errorText(error)));
  };
  const cancel = () => {
    invoke('cancel_summary').catch(() => {});
  };
  const summarise = (
    <button type="button" className="btn btn-primary" disabled={busy} onClick={requestSummary}>
      Resumir
    </button>
  );
  const cancelButton = (
    <button type="button" className="btn" onClick={cancel}>
      Cancelar el resumen
    </button>
  );

  let body;
  switch (summary.kind) {
    case 'idle':
      body = summarise;
      break;
    case 'failed':
      body = (
        <>
          {summarise}
          <p className="message" data-tone="error" role="alert">
            {summary.reason}
          </p>
        </>
      );
      break;
    case 'downloading':
      body = (
        <p className="lead" role="status">
          {`Descargando el modelo de resumen${
            model.kind === 'downloading' ? `: ${formatSizeProgress(model.done, model.total)}` : '…'
          }`}
        </p>
      );
      break;
    case 'starting':
      body = (
        <>
          <p className="lead" role="status">
            Iniciando el modelo de resumen…
          </p>
          {cancelButton}
        </>
      );
      break;
    case 'working':
      body = (
        <>
          <p className="lead" role="status">
            {workingLine(summary.step, summary.done, summary.total)}
          </p>
          {cancelButton}
        </>
      );
      break;
    case 'ready':
      body = (
        <>
          {summary.unsupported.length > 0 ? (
            <p className="message" data-tone="error" role="alert">
              {`Revise estos datos del resumen: no aparecen así en la transcripción: ${summary.unsupported.join(', ')}.`}
            </p>
          ) : null}
          <pre className="template-text" tabIndex={0} aria-label="Resumen">
            {summaryText}
          </pre>
          <div className="row">
            <button
              type="button"
              className="btn btn-primary"
              disabled={writing.kind === 'writing'}
              onClick={() => writeToDocument('resumen')}
            >
              Escribir el resumen en el documento
            </button>
            <button type="button" className="btn" onClick={() => saveToFile('resumen')}>
              Guardar el resumen…
            </button>
            <button type="button" className="btn btn-quiet" disabled={busy} onClick={requestSummary}>
              Resumir de nuevo
            </button>
          </div>
        </>
      );
      break;
  }

  return (
    <section className="card" data-summary={summary.kind}>
      <h2 ref={headingRef} tabIndex={-1}>
        4. Resumen
      </h2>
      <p className="hint">
        Un modelo de inteligencia artificial que funciona en este computador lee toda la transcripción,
        anota todos sus hechos importantes y escribe el resumen con ellos. No se envía nada por internet.
        La primera vez descarga el modelo (unos 2,7 GB).
      </p>
      {body}
    </section>
  );
}
