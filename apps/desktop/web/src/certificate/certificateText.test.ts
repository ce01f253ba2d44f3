import { describe, expect, it } from 'vitest';
import { certificateDate, certificateText, certificateWriteState } from './certificateText';

const facts = { appName: 'Norquill', version: '0.1.2', modelName: 'GPT-4o Transcribe (OpenAI)', localCorrection: false, date: '3 de marzo de 2025' };

describe('certificate text', () => {
  it('has twelve lines with the facts and no final line feed', () => {
    const lines = certificateText(facts).split('\n');
    expect(lines).toHaveLength(12);
    expect(lines[2]).toBe('Herramienta: Norquill, versión 0.1.2, aplicación de dictado por voz.');
    expect(lines[3]).toBe('Modelo: transcripción automática del habla GPT-4o Transcribe (OpenAI).');
    expect(lines[4]).toBe('Proveedor de la herramienta: Talmora S.A.S. (Norquill). Proveedor del modelo: OpenAI.');
    expect(lines[5]).toBe('Fecha de uso: 3 de marzo de 2025.');
    expect(lines[11].endsWith('Consejo Superior de la Judicatura.')).toBe(true);
  });

  it('names local correction only when asked', () => {
    expect(certificateText({ ...facts, localCorrection: true }).split('\n')[3]).toBe(
      'Modelo: transcripción automática del habla GPT-4o Transcribe (OpenAI) y corrección ortográfica local (LanguageTool, software libre).',
    );
  });

  it('writes the date in the long form of es-CO', () => {
    expect(certificateDate(new Date(2025, 2, 3, 23, 59))).toBe('3 de marzo de 2025');
    expect(certificateDate(new Date(2026, 11, 17))).toBe('17 de diciembre de 2026');
  });
});

describe('write state', () => {
  it.each([
    ['idle', { kind: 'textArmed', armed: true, constancia: true }, 'armed'],
    ['armed', { kind: 'textArmed', armed: false, constancia: true }, 'idle'],
    ['armed', { kind: 'textWritten', constancia: true }, 'written'],
    ['armed', { kind: 'textRefused', reason: 'focusOnApp', constancia: true }, 'focusOnApp'],
    ['armed', { kind: 'textRefused', reason: 'elevated', constancia: true }, 'failed'],
    ['written', { kind: 'textArmed', armed: true, constancia: true }, 'armed'],
    ['armed', { kind: 'textRefused', reason: 'focusOnApp', constancia: false }, 'armed'],
    ['armed', { kind: 'textWritten', constancia: false }, 'armed'],
    ['armed', { kind: 'listening' }, 'armed'],
  ] as const)('%s + %j gives %s', (state, payload, next) => {
    expect(certificateWriteState(state, payload)).toBe(next);
  });
});
