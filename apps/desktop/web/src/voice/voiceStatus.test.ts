import { describe, expect, it } from 'vitest';
import { formatConsentDate, readVoiceStatus } from './voiceStatus';

describe('readVoiceStatus', () => {
  it.each([
    [{ aceptado: true, desde: 1741132800, dictados: 1500, borrado_pendiente: false }, { aceptado: true, desde: 1741132800, dictados: 1500, borrado_pendiente: false }],
    [{ aceptado: false, desde: null, dictados: 0, borrado_pendiente: true, extra: 'x' }, { aceptado: false, desde: null, dictados: 0, borrado_pendiente: true }],
    [{ aceptado: true, dictados: 2, borrado_pendiente: false }, { aceptado: true, desde: null, dictados: 2, borrado_pendiente: false }],
    // no consent, however the service words it: nothing else of the answer is read
    [{ aceptado: false }, { aceptado: false, desde: null, dictados: 0, borrado_pendiente: false }],
    [{ aceptado: 'true', desde: 5, dictados: '<b>9</b>', borrado_pendiente: 'true' }, { aceptado: false, desde: null, dictados: 0, borrado_pendiente: false }],
  ])('reads %j', (answer, status) => {
    expect(readVoiceStatus(answer)).toEqual(status);
  });

  it.each([
    [null],
    ['aceptado'],
    [[true]],
    [{ aceptado: true, desde: '2025-03-05', dictados: 0, borrado_pendiente: false }],
    [{ aceptado: true, desde: null, dictados: '<b>9</b>', borrado_pendiente: false }],
    [{ aceptado: true, desde: null, dictados: 0 }],
  ])('treats %j as no status', (answer) => {
    expect(readVoiceStatus(answer)).toBeNull();
  });

  it('writes the consent date in the local time zone', () => {
    expect(formatConsentDate(new Date(2025, 2, 5, 0, 30).getTime() / 1000)).toBe('5 de marzo de 2025');
  });
});
