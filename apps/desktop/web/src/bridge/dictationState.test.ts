import { describe, expect, it } from 'vitest';
import { applyDictationEvent, initialDictationState, type DictationState } from './dictationState';

const run = (...payloads: unknown[]): DictationState =>
  payloads.reduce<DictationState>((s, p) => applyDictationEvent(s, p), initialDictationState);

describe('applyDictationEvent', () => {
  it('listening starts a dictation and clears whatever notice stood before', () => {
    const s = run({ kind: 'noVoice' }, { kind: 'listening', device: 'Micrófono USB' });
    expect(s).toEqual({
      ...initialDictationState,
      microphone: 'ok',
      microphoneDetail: 'Micrófono USB',
      listening: true,
    });
  });

  it('busy during a transcription keeps transcribing; stopped clears the run but keeps the notice', () => {
    const busy = run(
      { kind: 'listening', device: 'm' },
      { kind: 'level', value: 0.2 },
      { kind: 'provisional', text: 'hola' },
      { kind: 'transcribing' },
      { kind: 'busy' },
    );
    expect(busy.transcribing).toBe(true);
    expect(busy.level).toBe(0);
    expect(busy.notice).toBe('Espere un momento: se está transcribiendo el dictado anterior.');
    const stopped = applyDictationEvent(busy, { kind: 'stopped', typedChars: 4, termsToReview: 0 });
    expect(stopped).toEqual({ ...busy, transcribing: false, listening: false, provisional: '' });
  });

  it.each([
    [{ kind: 'noVoice' }, 'No se oyó voz: no se transcribió nada.'],
    [{ kind: 'cloudFailed', reason: 'sinConexion' }, 'Sin conexión a internet: no se pudo transcribir. Revise su conexión y dicte de nuevo.'],
    [{ kind: 'cloudFailed', reason: 'servicio' }, 'El servicio de transcripción no respondió. Dicte de nuevo en unos segundos.'],
    [{ kind: 'updateRequired' }, 'Esta versión de Norquill ya no funciona: instale la nueva con «Actualizar ahora», en Inicio.'],
    [{ kind: 'focusLost' }, 'No se pudo escribir donde dictó (¿cambió de ventana?): el texto quedó listo. Haga clic donde lo quiere y oprima Ctrl + Windows para escribirlo.'],
    [{ kind: 'elevated' }, 'Ese programa corre como otro usuario (root): no se escribe en él. Ábralo sin sudo.'],
    [{ kind: 'wordsOmitted', count: 6 }, 'Se omitieron 6 palabras que no coinciden con el audio'],
    [{ kind: 'wordsOmitted', count: 1 }, 'Se omitió 1 palabra que no coincide con el audio'],
    [{ kind: 'textRefused', reason: 'focusOnApp', constancia: false }, 'El cursor estaba en Norquill: el texto sigue listo. Haga clic donde lo quiere y oprima Ctrl + Windows.'],
    [{ kind: 'textRefused', reason: 'elevated', constancia: false }, 'No se pudo escribir el dictado que estaba listo. Lo puede ver en Diccionario › Corregir el último dictado.'],
  ])('notice for %j', (payload, notice) => {
    const s = run({ kind: 'listening', device: 'm' }, payload);
    expect(s.notice).toBe(notice);
    expect(s.listening).toBe(true); // a notice sets only the notice
  });

  it('microphone failures', () => {
    const failed = run({ kind: 'listening', device: 'm' }, { kind: 'microphoneFailed', reason: 'no microphone found' });
    expect(failed).toMatchObject({ microphone: 'failed', microphoneDetail: 'no microphone found', listening: false });
    expect(failed.notice).toMatch(/^No se pudo abrir el micrófono\./);
    const lost = run({ kind: 'listening', device: 'm' }, { kind: 'microphoneLost' });
    expect(lost).toMatchObject({ microphone: 'failed', microphoneDetail: 'm', listening: true });
  });

  it('changes nothing for kinds it does not read or for payloads that are not events', () => {
    const start = run({ kind: 'listening', device: 'm' }, { kind: 'busy' });
    for (const payload of [
      { kind: 'engineReady', name: 'x', ms: 3 },
      { kind: 'textArmed', armed: true, constancia: true },
      { kind: 'textRefused', reason: 'focusOnApp', constancia: true },
      { kind: 'longProgress', written: 1, total: 2 },
      { kind: 'somethingNew' },
      null,
      'listening',
      [],
    ]) {
      expect(applyDictationEvent(start, payload)).toBe(start);
    }
  });

  it('paused follows the payload; a level that is not a number is silence', () => {
    expect(run({ kind: 'paused', paused: true }).paused).toBe(true);
    expect(run({ kind: 'paused', paused: true }, { kind: 'paused', paused: false }).paused).toBe(false);
    expect(run({ kind: 'level', value: 'loud' }).level).toBe(0);
    expect(run({ kind: 'level', value: 0.05 }).level).toBe(0.05);
  });
});
