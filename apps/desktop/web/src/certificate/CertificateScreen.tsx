import { useEffect, useRef, useState } from 'react';
import { useFocusLanding } from '../components/focusLanding';
import { invoke } from '../bridge/native';
import { useEventSubscription } from '../bridge/subscription';
import { trackEngineStatus, trackSpellingState } from '../bridge/trackers';
import { textField } from '../bridge/types';
import { ShortcutKeys } from '../platform';
import {
  certificateDate,
  certificateText,
  certificateWriteState,
  defaultModelName,
  type WriteState,
} from './certificateText';

function armText(text: string | null) {
  invoke('arm_text', { text }).catch(() => {});
}

/** The certificate of AI use for court documents, typed into a document through the shortcut. */
export function CertificateScreen({ appName, version }: { appName: string; version: string }) {
  const engine = trackEngineStatus();
  const spelling = trackSpellingState();
  const [own, setOwn] = useState('');
  const [edited, setEdited] = useState(false);
  const [writeState, setWriteState] = useState<WriteState>('idle');
  // "Escribir en el documento" and "Cancelar" take each other's place, and the focus.
  const writeButton = useRef<HTMLButtonElement>(null);
  useFocusLanding(String(writeState === 'armed'), writeButton);

  useEventSubscription<unknown>('dictation', (payload) =>
    setWriteState((s) => certificateWriteState(s, payload)),
  );
  // An armed certificate never outlives the screen.
  useEffect(() => () => armText(null), []);

  const generated = certificateText({
    appName,
    version,
    modelName: engine.kind === 'engineReady' ? textField(engine.name) || defaultModelName : defaultModelName,
    localCorrection: spelling === 'ready',
    date: certificateDate(new Date()),
  });
  const text = edited ? own : generated;

  return (
    <>
      <h1>Constancia de uso de IA</h1>
      <p className="lead">
        Para documentos judiciales: deja constancia de la herramienta usada, el modelo, el proveedor y la fecha,
        y de cómo se procesó el audio. Puede ajustar el texto antes de escribirlo.
      </p>
      <section className="card">
        <h2>Texto</h2>
        <textarea
          className="field"
          rows={14}
          aria-label="Texto de la constancia"
          value={text}
          onChange={(e) => {
            setOwn(e.target.value);
            setEdited(true);
          }}
        />
        <div className="row spread">
          <button type="button" className="btn btn-quiet" disabled={!edited} onClick={() => setEdited(false)}>
            Restaurar texto original
          </button>
          {writeState === 'armed' ? (
            <button ref={writeButton} type="button" className="btn" onClick={() => armText(null)}>
              Cancelar
            </button>
          ) : (
            <button
              ref={writeButton}
              type="button"
              className="btn btn-primary"
              disabled={text.trim() === ''}
              onClick={() => armText(text)}
            >
              Escribir en el documento
            </button>
          )}
        </div>
        <WriteMessage state={writeState} />
      </section>
    </>
  );
}

function WriteMessage({ state }: { state: WriteState }) {
  switch (state) {
    case 'idle':
      return null;
    case 'armed':
      return (
        <p className="message" role="status">
          Haga clic en su documento, donde quiere la constancia, y oprima <ShortcutKeys />. No hace falta hablar.
        </p>
      );
    case 'written':
      return (
        <p className="message" data-tone="ok" role="status">
          La constancia se escribió en su documento.
        </p>
      );
    case 'focusOnApp':
      return (
        <p className="message" data-tone="error" role="status">
          No se escribió: el cursor estaba en esta ventana. Oprima de nuevo «Escribir en el documento», haga clic
          en su documento y luego oprima las teclas.
        </p>
      );
    case 'failed':
      return (
        <p className="message" data-tone="error" role="status">
          No se pudo escribir en ese programa. Pruebe de nuevo o copie el texto manualmente.
        </p>
      );
  }
}
