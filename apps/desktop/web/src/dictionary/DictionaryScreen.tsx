import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useFocusLanding } from '../components/focusLanding';
import { dictionaryText, getDictionary, parseDictionary, saveDictionary } from '../bridge/commands';
import { invoke } from '../bridge/native';
import { useStoredList, type SaveOutcome } from '../bridge/storedList';
import { useEventSubscription } from '../bridge/subscription';
import { isObject, type UserEntry } from '../bridge/types';
import { decodeUtf8, exportDocument, notUtf8Message, splitPieces, trimToWord } from './dictionaryWords';

type Message = { tone: 'ok' | 'error'; text: string } | null;
type LastDictation = { shown: false } | { shown: true; text: string | null };

/** The user's personal dictionary: correct the last dictation, add, delete, import, export. */
export function DictionaryScreen() {
  const entries = useStoredList<UserEntry>(getDictionary, saveDictionary);
  const [written, setWritten] = useState('');
  const [spoken, setSpoken] = useState('');
  const [message, setMessage] = useState<Message>(null);
  const writtenField = useRef<HTMLInputElement>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const list = entries.list;

  const saved = (success: string) => (outcome: SaveOutcome<UserEntry>) =>
    setMessage(
      outcome.ok
        ? { tone: 'ok', text: success }
        : { tone: 'error', text: `No se pudo guardar: ${outcome.error}` },
    );

  const add = (e: FormEvent) => {
    e.preventDefault();
    if (written.trim() === '' || list === null) return;
    const entry = { spoken: spoken.trim(), written: written.trim() };
    setWritten('');
    setSpoken('');
    entries.change((current) => [entry, ...current], saved('Guardado. Se usa desde el próximo dictado.'));
  };

  // By value: the list may have changed since it was drawn (stored keys are unique).
  const remove = (gone: UserEntry) => {
    entries.change(
      (current) => {
        const at = current.findIndex((e) => e.spoken === gone.spoken && e.written === gone.written);
        return current.filter((_, i) => i !== at);
      },
      saved('Eliminado.'),
    );
  };

  const importFile = (file: File) => {
    const clear = () => {
      if (chooser.current) chooser.current.value = '';
    };
    let count = 0;
    entries.change(
      async (current) => {
        try {
          const text = decodeUtf8(await file.arrayBuffer());
          if (text === null) {
            setMessage({ tone: 'error', text: notUtf8Message });
            return null;
          }
          const parsed = await parseDictionary(text);
          if (!Array.isArray(parsed)) return null;
          if (parsed.length === 0) {
            setMessage({ tone: 'error', text: 'El archivo no tiene palabras que se puedan importar.' });
            return null;
          }
          count = parsed.length;
          return [...parsed, ...current];
        } catch {
          return null;
        } finally {
          clear();
        }
      },
      (outcome) => saved(`Se importaron ${count} entradas.`)(outcome),
    );
  };

  const exportList = () => {
    if (!list || list.length === 0) return;
    dictionaryText(list).then(
      (text) => {
        if (typeof text !== 'string') return;
        const url = URL.createObjectURL(exportDocument(text));
        const link = document.createElement('a');
        link.href = url;
        link.download = 'diccionario-personal.txt';
        link.click();
        URL.revokeObjectURL(url);
        setMessage({ tone: 'ok', text: 'Se exportó a la carpeta Descargas.' });
      },
      () => {},
    );
  };

  const correct = (piece: string) => {
    const word = trimToWord(piece);
    setSpoken(word.toLowerCase());
    setWritten(word);
    setMessage(null);
    requestAnimationFrame(() => {
      writtenField.current?.focus();
      writtenField.current?.select();
    });
  };

  return (
    <>
      <h1>Diccionario</h1>
      <p className="lead">
        Palabras que deben escribirse siempre de una forma (apellidos, marcas, siglas) y reemplazos para lo que
        el reconocimiento entiende mal. Tienen prioridad sobre todo lo demás y la corrección automática no las
        cambia. Además, las 100 más recientes viajan como vocabulario con cada dictado: el transcriptor aprende
        a escribirlas como usted.
      </p>
      <LastDictationCard onWord={correct} />
      <form className="card" onSubmit={add}>
        <h2>Agregar</h2>
        <div className="row">
          <label className="field-label">
            Se escribe
            <input
              ref={writtenField}
              className="field"
              value={written}
              placeholder="Ej.: Zuluaga"
              maxLength={100}
              onChange={(e) => setWritten(e.target.value)}
            />
          </label>
          <label className="field-label">
            Cuando el sistema entiende (opcional)
            <input
              className="field"
              value={spoken}
              placeholder="Ej.: su luaga"
              maxLength={100}
              onChange={(e) => setSpoken(e.target.value)}
            />
          </label>
        </div>
        <div className="row spread">
          <span className="hint">Deje vacío el segundo campo para una palabra propia.</span>
          <button type="submit" className="btn btn-primary" disabled={written.trim() === ''}>
            Agregar
          </button>
        </div>
      </form>
      <section className="card">
        <div className="row spread">
          <h2>{`Mis palabras (${list?.length ?? 0})`}</h2>
          <div className="row">
            <input
              ref={chooser}
              type="file"
              accept=".txt,.tsv,.csv"
              hidden
              onChange={(e) => {
                const file = e.target.files?.[0];
                if (file && list !== null) importFile(file);
                else e.target.value = '';
              }}
            />
            <button type="button" className="btn" onClick={() => chooser.current?.click()}>
              Importar lista
            </button>
            <button type="button" className="btn" disabled={!list || list.length === 0} onClick={exportList}>
              Exportar lista
            </button>
          </div>
        </div>
        {message ? (
          <p className="message" data-tone={message.tone} role="status">
            {message.text}
          </p>
        ) : null}
        {list && list.length > 0 ? (
          <table className="table">
            <thead>
              <tr>
                <th>Se escribe</th>
                <th>Cuando el sistema entiende</th>
                <th aria-label="Acciones" />
              </tr>
            </thead>
            <tbody>
              {list.map((entry, i) => (
                <tr key={`${i}:${entry.spoken}\t${entry.written}`}>
                  <td>
                    <strong>{entry.written}</strong>
                  </td>
                  <td className="muted">{entry.spoken === '' ? 'Siempre así' : entry.spoken}</td>
                  <td style={{ textAlign: 'right' }}>
                    <button
                      type="button"
                      className="btn btn-quiet btn-danger"
                      aria-label={`Eliminar ${entry.written}`}
                      onClick={() => remove(entry)}
                    >
                      Eliminar
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        ) : (
          <p className="hint">Aún no hay palabras. Agregue la primera arriba o importe una lista.</p>
        )}
        <p className="hint">
          Para importar: un archivo de texto con una palabra por línea, o «se dice» y «se escribe» separados por
          una tabulación o punto y coma.
        </p>
      </section>
    </>
  );
}

function LastDictationCard({ onWord }: { onWord(piece: string): void }) {
  const [last, setLast] = useState<LastDictation>({ shown: false });
  const headingRef = useRef<HTMLHeadingElement>(null);
  useFocusLanding(!last.shown ? 'hidden' : last.text === null ? 'none' : 'text', headingRef);
  const request = useRef(0);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const ask = () => {
    const asked = ++request.current;
    const apply = (text: string | null) => {
      if (alive.current && asked === request.current) setLast({ shown: true, text });
    };
    invoke<unknown>('last_dictation').then(
      (answer) => apply(typeof answer === 'string' ? answer : null),
      () => apply(null),
    );
  };

  return (
    <section className="card">
      <h2 ref={headingRef} tabIndex={-1}>
        Corregir el último dictado
      </h2>
      <p className="hint">
        Si una palabra salió mal, haga clic en ella y escriba abajo cómo se escribe. Desde el próximo dictado sale bien.
        El último dictado solo está en la memoria de este equipo: se reemplaza con el siguiente y se borra al
        cerrar Norquill.
      </p>
      {!last.shown ? (
        <div className="row">
          <button type="button" className="btn" onClick={ask}>
            Mostrar el último dictado
          </button>
        </div>
      ) : (
        <>
          <FollowDictations onStopped={ask} />
          {last.text === null ? (
            <p className="hint">Todavía no hay un dictado en esta sesión.</p>
          ) : (
            <>
              <p className="last-dictation">
                {splitPieces(last.text).map((piece, i) =>
                  piece.word ? (
                    <button type="button" className="word" key={i} onClick={() => onWord(piece.text)}>
                      {piece.text}
                    </button>
                  ) : (
                    piece.text
                  ),
                )}
              </p>
              <div className="row">
                <button
                  type="button"
                  className="btn btn-quiet"
                  onClick={() => {
                    request.current++;
                    setLast({ shown: false });
                  }}
                >
                  Ocultar
                </button>
              </div>
            </>
          )}
        </>
      )}
    </section>
  );
}

/** Listens to "dictation" only while mounted: the card mounts it while it shows the last dictation. */
function FollowDictations({ onStopped }: { onStopped(): void }) {
  useEventSubscription<unknown>('dictation', (payload) => {
    if (isObject(payload) && payload.kind === 'stopped') onStopped();
  });
  return null;
}
