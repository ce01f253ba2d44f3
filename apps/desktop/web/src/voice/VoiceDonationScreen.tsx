import { useEffect, useRef, useState } from 'react';
import { useFocusLanding } from '../components/focusLanding';
import { errorText, invoke } from '../bridge/native';
import { formatConsentDate, readVoiceStatus, type VoiceStatus } from './voiceStatus';

/** The earlier voice-donation consent and its withdrawal in two steps. */
export function VoiceDonationScreen() {
  const [status, setStatus] = useState<VoiceStatus | null>(null);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [confirming, setConfirming] = useState(false);
  // The step's first button takes the focus from the button that went away.
  const firstButton = useRef<HTMLButtonElement>(null);
  useFocusLanding(`${confirming}/${status?.aceptado === true}/${busy}`, firstButton);
  const alive = useRef(true);

  const run = (command: 'voice_status' | 'voice_withdraw') => {
    setBusy(true);
    setError('');
    invoke<unknown>(command).then(
      (answer) => {
        if (!alive.current) return;
        setStatus(readVoiceStatus(answer));
        setConfirming(false);
        setBusy(false);
      },
      (e: unknown) => {
        if (!alive.current) return;
        setError(errorText(e));
        setBusy(false);
      },
    );
  };

  useEffect(() => {
    alive.current = true;
    run('voice_status');
    return () => {
      alive.current = false;
    };
  }, []);

  return (
    <>
      <h1>Done su voz</h1>
      <p className="lead">
        Norquill ya no recibe donaciones de voz. Aquí puede retirar la autorización que dio y borrar lo que envió.
      </p>
      {error ? (
        <p className="message" data-tone="error" role="alert">
          {error}
        </p>
      ) : null}
      {status?.borrado_pendiente ? (
        <p className="message" role="status">
          Retiró la autorización: Norquill ya no envía sus dictados. Falta confirmar con el servidor el borrado de lo
          que ya envió; se hará solo en cuanto haya internet.
        </p>
      ) : null}
      {status && !status.aceptado && !status.borrado_pendiente ? (
        <p className="message" role="status">
          No tiene una autorización vigente para donar su voz: Norquill no envía sus dictados.
        </p>
      ) : null}
      {status?.aceptado ? (
        <>
          <section className="card">
            <h2>Está donando su voz</h2>
            <p className="lead">
              {`Desde el ${status.desde ? formatConsentDate(status.desde) : '—'}. Dictados recibidos (de los últimos 6 meses): ${status.dictados}.`}
            </p>
            <p className="hint">
              Cada dictado se limpia en este computador y se envía cuando usted deja de dictar. Si no hay internet en
              ese momento, ese dictado no se envía. Nada se guarda en el disco.
            </p>
          </section>
          <section className="card">
            <h2>Retirar la autorización</h2>
            <p className="hint">Norquill deja de enviar sus dictados y se borra de inmediato todo lo que haya enviado.</p>
            <div className="row">
              {confirming ? (
                <>
                  <button
                    ref={firstButton}
                    type="button"
                    className="btn"
                    disabled={busy}
                    onClick={() => run('voice_withdraw')}
                  >
                    Sí, retirar y borrar todo
                  </button>
                  <button type="button" className="btn" disabled={busy} onClick={() => setConfirming(false)}>
                    No, seguir donando
                  </button>
                </>
              ) : (
                <button
                  ref={firstButton}
                  type="button"
                  className="btn"
                  disabled={busy}
                  onClick={() => setConfirming(true)}
                >
                  Retirar la autorización
                </button>
              )}
            </div>
          </section>
        </>
      ) : null}
    </>
  );
}
