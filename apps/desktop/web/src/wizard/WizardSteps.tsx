// The contents of the wizard's first four steps.
import type { MicTestState } from '../bridge/microphoneTest';
import type { DictationEvent, Specialty } from '../bridge/types';
import { textField } from '../bridge/types';
import { AccessibilityNotice } from '../components/AccessibilityNotice';
import { SettingsButton } from '../components/SettingsButton';
import { SpecialtyOptions, type SpecialtyOption } from '../components/SpecialtyOptions';
import { StatusLine, type DotState } from '../components/StatusLine';
import { meterPercent } from '../format';
import { engineFailedText, microphoneRefused, platformName } from '../platform';
import { microphoneConfirmed } from './wizardModel';

export function LanguageStep({ appName }: { appName: string }) {
  return (
    <>
      <h1>Bienvenido</h1>
      <p className="lead">
        {`${appName} escribe lo que usted dicta, ya corregido, en cualquier programa. Su voz se transcribe con OpenAI, el servicio que menos se equivocó en nuestras pruebas, y no se guarda en ninguna parte.`}
      </p>
      <div className="card">
        <h2>Idioma y país</h2>
        <label className="option">
          <input type="radio" checked readOnly />
          <span>
            <strong>Español — Colombia</strong>
            <span className="hint">
              Números con coma decimal (36,8 °C), fechas y términos de uso en Colombia.
            </span>
          </span>
        </label>
      </div>
    </>
  );
}

export function MicrophoneStep({ test, start }: { test: MicTestState; start: () => void }) {
  const confirmed = microphoneConfirmed(test);
  return (
    <>
      <h1>Micrófono</h1>
      <p className="lead">Oprima «Probar micrófono» y hable unos segundos. Nada se graba.</p>
      <div className="card">
        <div className="row spread">
          <span className="status">
            {test.device || `Micrófono predeterminado de ${platformName}`}
          </span>
          <button type="button" className="btn" disabled={test.running} onClick={start}>
            {test.running ? 'Escuchando…' : 'Probar micrófono'}
          </button>
        </div>
        <div className="level" aria-hidden="true">
          <span style={{ width: `${meterPercent(test.level)}%` }} />
        </div>
        {confirmed ? (
          <p className="message" data-tone="ok" role="status">
            Su micrófono funciona.
          </p>
        ) : null}
        {test.done && !confirmed ? (
          <p className="message" data-tone="error" role="alert">
            No se escuchó su voz. Revise que el micrófono esté conectado y no esté silenciado, y
            pruebe otra vez.
          </p>
        ) : null}
        {test.failed ? (
          <>
            <p className="message" data-tone="error">
              {microphoneRefused}
            </p>
            <SettingsButton command="open_microphone_settings">
              Abrir la configuración del micrófono
            </SettingsButton>
          </>
        ) : null}
      </div>
    </>
  );
}

function engineDot(kind: string): DotState {
  if (kind === 'engineReady') return 'ok';
  return kind === 'engineFailed' || kind === 'permissionNeeded' ? 'error' : 'pending';
}

function engineText(engine: DictationEvent): string {
  switch (engine.kind) {
    case 'engineReady':
      return `Listo: ${textField(engine.name)}`;
    case 'permissionNeeded':
      return 'Falta un permiso';
    case 'engineFailed':
      return 'No se pudo preparar el atajo';
    default:
      return 'Preparando…';
  }
}

export function EngineStep({ appName, engine }: { appName: string; engine: DictationEvent }) {
  return (
    <>
      <h1>Motor de voz</h1>
      <p className="lead">
        {`Mientras sostiene el atajo, ${appName} graba. Al soltarlo, el audio viaja cifrado a OpenAI a través del servidor de ${appName}, se transcribe y el texto aparece en un momento donde está el cursor. Necesita internet.`}
      </p>
      <div className="card">
        <StatusLine state={engineDot(engine.kind)} text={engineText(engine)} />
        {engine.kind === 'engineFailed' ? (
          <p className="message" data-tone="error">
            {engineFailedText}
          </p>
        ) : null}
        {engine.kind === 'permissionNeeded' ? <AccessibilityNotice /> : null}
      </div>
    </>
  );
}

const specialtyOptions: SpecialtyOption[] = [
  {
    value: 'medicina',
    title: 'Medicina',
    hint: 'Medicamentos, diagnósticos y unidades. Al terminar cada dictado se marcan medicamentos, enfermedades, partes del cuerpo, exámenes y procedimientos para revisarlos.',
  },
  { value: 'derecho', title: 'Derecho', hint: 'Términos jurídicos, artículos, códigos y latinismos.' },
];

export function SpecialtyStep({
  chosen,
  choose,
}: {
  chosen: Specialty;
  choose: (s: Specialty) => void;
}) {
  return (
    <>
      <h1>Especialidad</h1>
      <p className="lead">Ajusta el vocabulario. Puede cambiarla después en Ajustes.</p>
      <fieldset className="card options">
        <legend className="sr-only">Especialidad</legend>
        <SpecialtyOptions options={specialtyOptions} chosen={chosen} choose={choose} />
      </fieldset>
    </>
  );
}
