import { useEffect, useRef, useState } from 'react';
import { useFileDrop } from '../bridge/fileDrop';
import { errorText, invoke, listen } from '../bridge/native';
import { trackComponentStatus } from '../bridge/trackers';
import { downloadFailedText } from '../components/componentDownload';
import { DownloadFailure } from '../components/DownloadFailure';
import { formatSizeProgress } from '../format';
import { noLongWriting, toLongWriting, type LongWriting } from '../longWriting/longWriting';
import { LongWritingStatus } from '../longWriting/LongWritingStatus';
import {
  clipPreview,
  jobAnnouncement,
  openDialogOptions,
  progressLine,
  progressWidth,
  readyLine,
  resizeNames,
  saveDialogOptions,
  withoutExtension,
  type SavedText,
} from './recordingFormat';
import {
  recordingBusy,
  shownTranscript,
  toRecordingState,
  toSummaryState,
  type ReadyRecording,
  type RecordingState,
  type SummaryState,
} from './recordingState';
import { SummaryCard } from './SummaryCard';
import { useFocusLanding } from '../components/focusLanding';

const idle = { kind: 'idle' } as const;

/** Transcribes a chosen or dropped recording and offers its transcript and summary. */
export function RecordingsScreen() {
  const [recording, setRecordingState] = useState<RecordingState>(idle);
  const [summary, setSummary] = useState<SummaryState>(idle);
  const [writing, setWriting] = useState<LongWriting>(noLongWriting);
  const [identify, setIdentify] = useState(true);
  const [count, setCount] = useState(0);
  const [names, setNames] = useState<string[]>([]);
  const [times, setTimes] = useState(true);
  const [preview, setPreview] = useState('');
  const [error, setError] = useState('');
  const [saved, setSaved] = useState('');
  // Said by the live region: changes of the job that arrive while the screen is open.
  const [announcement, setAnnouncement] = useState('');
  const speakerModel = trackComponentStatus('hablantes');
  const speakerModelFailure = identify ? downloadFailedText('los modelos de voces', speakerModel) : undefined;
  const busy = recordingBusy(recording, summary);
  const transcript = shownTranscript(recording);

  const setRecording = (next: RecordingState) => {
    setRecordingState(next);
    if (next.kind === 'ready') setNames((n) => resizeNames(n, next.speakers));
  };

  // Creation: the three listeners first, then one snapshot of the states they follow.
  useEffect(() => {
    let active = true;
    const registrations = [
      listen<unknown>('grabacion', (e) => {
        const next = toRecordingState(e.payload);
        if (active && next) {
          setRecording(next);
          setAnnouncement(jobAnnouncement(next));
        }
      }),
      listen<unknown>('resumen', (e) => {
        const next = toSummaryState(e.payload);
        if (active && next) setSummary(next);
      }),
      listen<unknown>('dictation', (e) => {
        const next = toLongWriting(e.payload);
        if (active && next) setWriting(next);
      }),
    ];
    Promise.all(registrations).then(
      () => {
        if (!active) return;
        Promise.all([invoke<unknown>('recording_status'), invoke<unknown>('long_status')]).then(
          ([status, long]) => {
            if (!active) return;
            const pair = Array.isArray(status) ? status : [];
            setRecording(toRecordingState(pair[0]) ?? idle);
            setSummary(toSummaryState(pair[1]) ?? idle);
            setWriting((long !== null && toLongWriting(long)) || noLongWriting);
          },
          () => {},
        );
      },
      () => {},
    );
    return () => {
      active = false;
      for (const registration of registrations) {
        registration.then(
          (unlisten) => Promise.resolve(unlisten()).catch(() => {}),
          () => {},
        );
      }
    };
  }, []);

  // The preview follows the recording, the names and the time option; only the reply to
  // the newest request is shown, whatever order the replies arrive in.
  const previewRequest = useRef(0);
  useEffect(() => {
    const asked = ++previewRequest.current;
    if (!shownTranscript(recording)) {
      setPreview('');
      return;
    }
    const apply = (text: string) => {
      if (asked === previewRequest.current) setPreview(text);
    };
    invoke<unknown>('recording_text', { which: 'transcripcion', names, times }).then(
      (reply) => apply(typeof reply === 'string' ? clipPreview(reply) : ''),
      () => apply(''),
    );
  }, [recording, names, times]);

  // "Elegir grabación…" stays focusable while busy, so the focus stays where the user
  // started the job; a job card's button that goes away hands the focus back to it.
  const chooseRef = useRef<HTMLButtonElement>(null);
  useFocusLanding(recording.kind, chooseRef);

  const choices = useRef({ identify, count });
  choices.current = { identify, count };

  const startRecording = (path: string) => {
    const { identify: speakers, count: chosen } = choices.current;
    setError('');
    setSaved('');
    invoke('start_recording', {
      path,
      speakers,
      count: speakers && chosen > 0 ? chosen : null,
      precise: false,
    }).catch((e: unknown) => setError(errorText(e)));
  };

  useFileDrop((paths) => startRecording(paths[0]));

  const chooseFile = () => {
    if (busy) return;
    invoke<unknown>('plugin:dialog|open', { options: openDialogOptions }).then((path) => {
      if (typeof path === 'string') startRecording(path);
    }, (e: unknown) => setError(errorText(e)));
  };

  const writeToDocument = (which: SavedText) => {
    setSaved('');
    invoke('write_recording', { which, names, times }).catch((e: unknown) => setError(errorText(e)));
  };

  const saveToFile = (which: SavedText) => {
    const base = transcript ? withoutExtension(transcript.file) : 'grabacion';
    const options = saveDialogOptions(which, base, transcript?.folder);
    invoke<unknown>('plugin:dialog|save', { options }).then(
      (path) => {
        if (typeof path !== 'string') return;
        invoke('save_recording', { path, which, names, times }).then(
          () => setSaved(`Guardado en ${path}`),
          (e: unknown) => setError(errorText(e)),
        );
      },
      (e: unknown) => setError(errorText(e)),
    );
  };

  return (
    <>
      <h1>Grabaciones</h1>
      <p className="lead">
        Transcriba la grabación de una audiencia o de una consulta completa, con la hora de cada parte y
        quién habla. Quién habla se identifica en este computador; las palabras las transcribe OpenAI. Nada
        de la grabación ni del texto se guarda fuera de este computador.
      </p>
      <section className="card">
        <h2>1. Elegir la grabación</h2>
        <label className="option">
          <input
            type="checkbox"
            checked={identify}
            disabled={busy}
            onChange={(e) => setIdentify(e.target.checked)}
          />
          <span>
            <strong>Identificar quién habla</strong>
            <span className="hint">
              Cada párrafo dice «Hablante 1», «Hablante 2»… Después puede ponerles nombre (Juez, Fiscal,
              Paciente).
            </span>
            {identify && speakerModel.kind === 'downloading' ? (
              <span className="hint">
                {`Descargando los modelos de voces: ${formatSizeProgress(speakerModel.done, speakerModel.total)}`}
              </span>
            ) : null}
          </span>
        </label>
        {speakerModelFailure ? <DownloadFailure text={speakerModelFailure} /> : null}
        {identify ? (
          <label className="field-label">
            ¿Cuántas personas hablan?{' '}
            <select
              className="field"
              value={count}
              disabled={busy}
              onChange={(e) => setCount(Number(e.target.value))}
            >
              {[0, 1, 2, 3, 4, 5, 6, 7, 8].map((n) => (
                <option key={n} value={n}>
                  {n === 0 ? 'No sé' : String(n)}
                </option>
              ))}
            </select>
          </label>
        ) : null}
        <div className="row">
          <button
            ref={chooseRef}
            type="button"
            className="btn btn-primary"
            aria-disabled={busy}
            onClick={chooseFile}
          >
            Elegir grabación…
          </button>
          <span className="hint">O arrastre el archivo a esta ventana. MP3, M4A, MP4, WAV, OGG, FLAC y otros.</span>
        </div>
        {error ? (
          <p className="message" data-tone="error" role="alert">
            {error}
          </p>
        ) : null}
      </section>
      <RecordingCards
        recording={recording}
        names={names}
        setNames={setNames}
        times={times}
        setTimes={setTimes}
        preview={preview}
        writing={writing}
        saved={saved}
        writeToDocument={writeToDocument}
        saveToFile={saveToFile}
      />
      <p className="sr-only" role="status">
        {announcement}
      </p>
      {transcript ? (
        <SummaryCard
          summary={summary}
          names={names}
          busy={busy}
          writing={writing}
          writeToDocument={writeToDocument}
          saveToFile={saveToFile}
          setError={setError}
        />
      ) : null}
    </>
  );
}

interface CardsProps {
  recording: RecordingState;
  names: string[];
  setNames(update: (names: string[]) => string[]): void;
  times: boolean;
  setTimes(on: boolean): void;
  preview: string;
  writing: LongWriting;
  saved: string;
  writeToDocument(which: SavedText): void;
  saveToFile(which: SavedText): void;
}

function RecordingCards(props: CardsProps) {
  const { recording } = props;
  switch (recording.kind) {
    case 'idle':
      return null;
    case 'preparing':
      return (
        <section className="card">
          <h2>2. Transcribiendo</h2>
          <p className="lead">{`${recording.step}…`}</p>
        </section>
      );
    case 'transcribing':
      return (
        <section className="card">
          <h2>{`2. Transcribiendo «${recording.file}»`}</h2>
          <p className="lead">{progressLine(recording)}</p>
          {recording.total ? (
            <div className="level" aria-hidden="true">
              <span style={{ width: `${progressWidth(recording.done, recording.total)}%` }} />
            </div>
          ) : null}
          <p className="hint">
            {recording.waiting
              ? 'En pausa mientras usted dicta; continúa sola al terminar.'
              : 'Puede seguir dictando: la transcripción espera mientras usted dicta y continúa sola.'}
          </p>
          <button
            type="button"
            className="btn"
            onClick={() => {
              invoke('cancel_recording').catch(() => {});
            }}
          >
            Cancelar
          </button>
        </section>
      );
    case 'failed':
      return (
        <>
          <section className="card">
            <h2>No se pudo transcribir</h2>
            <p className="message" data-tone="error">
              {recording.reason}
            </p>
            <KeptNote kept={recording.kept} />
          </section>
          {recording.kept ? <ReadyCards {...props} recording={recording.kept} /> : null}
        </>
      );
    case 'cancelled':
      return (
        <>
          <section className="card">
            <p className="lead">Transcripción cancelada.</p>
            <KeptNote kept={recording.kept} />
          </section>
          {recording.kept ? <ReadyCards {...props} recording={recording.kept} /> : null}
        </>
      );
    case 'ready':
      return <ReadyCards {...props} recording={recording} />;
  }
}

function KeptNote({ kept }: { kept: ReadyRecording | null }) {
  return kept ? <p className="hint">{`La transcripción anterior, «${kept.file}», sigue abajo.`}</p> : null;
}

function ReadyCards({
  recording,
  names,
  setNames,
  times,
  setTimes,
  preview,
  writing,
  saved,
  writeToDocument,
  saveToFile,
}: CardsProps & { recording: ReadyRecording }) {
  return (
    <>
      <section className="card">
        <h2>2. Transcripción lista</h2>
        <p className="lead">{readyLine(recording)}</p>
        {recording.stopped ? (
          <p className="message" data-tone="error" role="alert">
            {recording.stopped}
          </p>
        ) : null}
        {recording.speakers > 0 ? (
          <div className="options">
            {names.map((name, i) => (
              <label className="field-label" key={i}>
                {`Hablante ${i + 1} `}
                <input
                  className="field"
                  value={name}
                  placeholder="Nombre o cargo (opcional)"
                  maxLength={60}
                  onChange={(e) => {
                    const value = e.target.value;
                    setNames((n) => n.map((old, j) => (j === i ? value : old)));
                  }}
                />
              </label>
            ))}
          </div>
        ) : null}
        <label className="option">
          <input type="checkbox" checked={times} onChange={(e) => setTimes(e.target.checked)} />
          <span>
            <strong>Hora de cada párrafo</strong>
            <span className="hint">[01:15:32] al inicio de cada párrafo, para ubicarlo en la grabación.</span>
          </span>
        </label>
        <pre className="template-text" tabIndex={0} aria-label="Vista previa de la transcripción">
          {preview}
        </pre>
      </section>
      <section className="card">
        <h2>3. Usar la transcripción</h2>
        <div className="row">
          <button
            type="button"
            className="btn btn-primary"
            disabled={writing.kind === 'writing'}
            onClick={() => writeToDocument('transcripcion')}
          >
            Escribir en el documento
          </button>
          <button type="button" className="btn" onClick={() => saveToFile('transcripcion')}>
            Guardar como archivo…
          </button>
        </div>
        <LongWritingStatus writing={writing} />
        {saved ? (
          <p className="message" data-tone="ok" role="status">
            {saved}
          </p>
        ) : null}
      </section>
    </>
  );
}
