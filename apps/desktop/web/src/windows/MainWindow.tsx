import { useEffect, useState } from 'react';
import { getSettings } from '../bridge/commands';
import { errorText, invoke } from '../bridge/native';
import { trackEngineStatus, trackSpellingState } from '../bridge/trackers';
import { isObject, textField, type Settings } from '../bridge/types';
import { spellingStateTexts } from '../format';

// The main window's root until its sidebar and screens take its place: it draws
// nothing until the settings have been read.
export function MainWindow() {
  const [settings, setSettings] = useState<Settings | null>(null);
  const [failure, setFailure] = useState('');
  const [version, setVersion] = useState('');
  const engine = trackEngineStatus();
  const spelling = trackSpellingState();

  useEffect(() => {
    let active = true;
    getSettings().then(
      (answer) => {
        if (active) setSettings(answer);
      },
      (error: unknown) => {
        if (active) setFailure(errorText(error));
      },
    );
    invoke<unknown>('app_info').then(
      (info) => {
        if (active && isObject(info)) setVersion(textField(info.version));
      },
      () => {},
    );
    return () => {
      active = false;
    };
  }, []);

  if (failure) {
    return (
      <main className="main" data-view="main">
        <p className="message" data-tone="error" role="alert">
          {failure}
        </p>
      </main>
    );
  }
  if (!settings) return null;
  return (
    <main className="main" data-view="main">
      <h1>Norquill</h1>
      <div className="status" data-engine={engine.kind}>
        <span className="dot" data-state={engine.kind === 'engineReady' ? 'ok' : 'pending'} />{' '}
        {engine.kind === 'engineReady' ? 'Listo para dictar' : 'Preparando el dictado'}
      </div>
      <p className="hint" data-spelling={spelling}>
        {spellingStateTexts[spelling] ?? ''}
      </p>
      {version ? <p className="version">{`Versión ${version}`}</p> : null}
    </main>
  );
}
