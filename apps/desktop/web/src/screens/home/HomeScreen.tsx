// The first screen: whether dictation can work, a pending update, the pause, the last
// notice and the shortcut, with the dictation test card on demand.
import { useState } from 'react';
import {
  trackComponentStatus,
  trackDictationState,
  trackEngineStatus,
  trackSpellingState,
  trackUpdateStatus,
} from '../../bridge/trackers';
import { AccessibilityNotice } from '../../components/AccessibilityNotice';
import { DictationTestCard } from '../../components/DictationTestCard';
import { SettingsButton } from '../../components/SettingsButton';
import { StatusLine } from '../../components/StatusLine';
import { engineFailedText, pausedHint, ShortcutKeys } from '../../platform';
import { accentLine, engineLine, microphoneLine } from './homeLines';
import { UpdateCard } from './UpdateCard';

export function HomeScreen() {
  const dictation = trackDictationState();
  const engine = trackEngineStatus();
  const [update, installUpdate] = trackUpdateStatus();
  const spelling = trackSpellingState();
  const grammar = trackComponentStatus('languagetool');
  const [testOpen, setTestOpen] = useState(false);

  const microphone = microphoneLine(dictation);
  const engineStatus = engineLine(engine);
  const accents = accentLine(spelling, grammar);

  return (
    <>
      <h1>Inicio</h1>
      <p className="lead">
        Haga clic donde quiere escribir y mantenga presionado el atajo mientras habla.
      </p>
      <div className="cards">
        <section className="card">
          <h2>Micrófono</h2>
          <StatusLine state={microphone.state} text={microphone.text} />
          {dictation.microphone === 'failed' ? (
            <SettingsButton command="open_microphone_settings">
              Abrir la configuración del micrófono
            </SettingsButton>
          ) : null}
        </section>
        <section className="card">
          <h2>Motor de voz</h2>
          <StatusLine state={engineStatus.state} text={engineStatus.text} />
          {engine.kind === 'engineFailed' ? <p className="lead">{engineFailedText}</p> : null}
          {engine.kind === 'permissionNeeded' ? <AccessibilityNotice /> : null}
          <p className="hint">Transcribe al soltar las teclas. Necesita internet.</p>
        </section>
        <section className="card">
          <h2>Ortografía</h2>
          <StatusLine state="ok" text="Diccionario es-CO activo" />
          <StatusLine state={accents.state} text={accents.text} />
        </section>
      </div>
      <UpdateCard status={update} install={installUpdate} />
      {dictation.paused ? (
        <section className="card" role="status">
          <h2>Atajo en pausa</h2>
          <p className="lead">{pausedHint}</p>
        </section>
      ) : null}
      {dictation.notice ? (
        <section className="card" role="alert">
          <h2>Aviso</h2>
          <p className="lead">{dictation.notice}</p>
        </section>
      ) : null}
      <section className="card">
        <h2>Atajo de dictado</h2>
        <div className="row spread">
          <div className="shortcut">
            <ShortcutKeys />
          </div>
          {testOpen ? null : (
            <button type="button" className="btn" onClick={() => setTestOpen(true)}>
              Probar dictado
            </button>
          )}
        </div>
      </section>
      {testOpen ? <DictationTestCard /> : null}
    </>
  );
}
