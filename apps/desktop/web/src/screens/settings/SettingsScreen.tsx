// The shortcut, contextual accents and the specialty; each change is stored at once.
import { useEffect, useState } from 'react';
import { getSettings, setSpecialty } from '../../bridge/commands';
import { invoke } from '../../bridge/native';
import { trackComponentStatus, trackSpellingState } from '../../bridge/trackers';
import type { Specialty } from '../../bridge/types';
import { downloadFailedText, downloadProgressText } from '../../components/componentDownload';
import { DownloadFailure } from '../../components/DownloadFailure';
import { SpecialtyOptions, type SpecialtyOption } from '../../components/SpecialtyOptions';
import { spellingStateTexts } from '../../format';
import { ShortcutKeys } from '../../platform';

const specialties: SpecialtyOption[] = [
  {
    value: 'medicina',
    title: 'Medicina',
    hint: 'Vocabulario médico primero y revisión de términos clínicos al terminar.',
  },
  {
    value: 'derecho',
    title: 'Derecho',
    hint: 'Vocabulario jurídico primero; sin marcas de términos clínicos.',
  },
];

export function SettingsScreen() {
  const [accents, setAccents] = useState<boolean | null>(null);
  const [specialty, setChosen] = useState<Specialty | null>(null);
  const spelling = trackSpellingState();
  const grammar = trackComponentStatus('languagetool');
  const waitsForDownload = spelling === 'downloading';
  const failure = waitsForDownload ? downloadFailedText('el corrector', grammar) : undefined;
  const progress = waitsForDownload ? downloadProgressText(grammar) : undefined;

  useEffect(() => {
    let active = true;
    getSettings().then(
      (settings) => {
        if (!active) return;
        setAccents(settings?.advancedSpelling === true);
        setChosen(settings?.specialty === 'derecho' ? 'derecho' : 'medicina');
      },
      () => {
        if (!active) return;
        setAccents(true);
        setChosen('medicina');
      },
    );
    return () => {
      active = false;
    };
  }, []);

  return (
    <>
      <h1>Ajustes</h1>
      <section className="card">
        <h2>Atajo de dictado</h2>
        <div className="shortcut">
          <ShortcutKeys />
        </div>
        <p className="hint">
          Mantenga presionadas las teclas mientras habla. Al soltarlas, el micrófono oye 0,4 segundos
          más para no cortar la última palabra y se apaga; el audio se transcribe y el texto se
          escribe donde está el cursor. Necesita internet.
        </p>
      </section>
      <section className="card">
        <h2>Ortografía</h2>
        <label className="option">
          <input
            type="checkbox"
            checked={accents === true}
            disabled={accents === null}
            onChange={(e) => {
              const on = e.target.checked;
              setAccents(on);
              invoke('set_advanced_spelling', { on }).catch(() => {});
            }}
          />
          <span>
            <strong>Tildes por contexto</strong>
            <span className="hint">
              Distingue palabras como «esta» y «está», «mas» y «más» o «aun» y «aún», según la
              frase. Solo cambia tildes y mayúsculas, nunca palabras. Funciona en este equipo, sin
              internet, y usa unos 400 MB de memoria.
            </span>
            {failure ? null : (
              <span className="hint">
                {progress
                  ? `Descargando por primera vez: ${progress}; se activa sola al terminar.`
                  : (spellingStateTexts[spelling] ?? '')}
              </span>
            )}
          </span>
        </label>
        {failure ? <DownloadFailure text={failure} /> : null}
      </section>
      <section className="card">
        <h2>Especialidad</h2>
        <fieldset className="options" disabled={specialty === null}>
          <legend className="sr-only">Especialidad</legend>
          <SpecialtyOptions
            options={specialties}
            chosen={specialty}
            choose={(value) => {
              setChosen(value);
              setSpecialty(value).catch(() => {});
            }}
          />
        </fieldset>
      </section>
      <section className="card">
        <h2>Revisión de términos clínicos</h2>
        <p className="hint">
          Al terminar, los medicamentos (verde), las enfermedades (rojo claro), las partes del
          cuerpo (amarillo), los exámenes (azul) y los procedimientos (morado) quedan marcados para
          que los revise. Si un medicamento, examen o procedimiento se parece a otro, se le avisa.
          Oprima <kbd>Esc</kbd> para quitar las marcas.
        </p>
      </section>
    </>
  );
}
