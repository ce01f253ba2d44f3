import { describe, expect, it } from 'vitest';
import { formatCount, pausedText, toLongWriting, writingPercent } from './longWriting';

describe('toLongWriting', () => {
  it.each([
    [{ kind: 'longArmed', armed: true, written: 0, total: 12 }, { kind: 'armed', written: 0, total: 12 }],
    [{ kind: 'longArmed', armed: true, total: 0 }, { kind: 'armed', written: 0, total: 0 }],
    [{ kind: 'longArmed', armed: false, written: 0, total: 0 }, { kind: 'none' }],
    [{ kind: 'longProgress', written: 3, total: 9 }, { kind: 'writing', written: 3, total: 9 }],
    [{ kind: 'longPaused', written: 3, total: 9, reason: 'elevated' }, { kind: 'paused', written: 3, total: 9, reason: 'elevated' }],
    [{ kind: 'longPaused' }, { kind: 'paused', written: 0, total: 0, reason: '' }],
    [{ kind: 'longDone', total: 9 }, { kind: 'done', total: 9 }],
    [{ kind: 'longProgress', written: '3', total: null }, { kind: 'writing', written: 0, total: 0 }],
  ])('%j gives %j', (payload, expected) => {
    expect(toLongWriting(payload)).toEqual(expected);
  });

  it.each([[{ kind: 'listening' }], [{ kind: 'stopped', typedChars: 3 }], [null], ['longDone'], [[]]])(
    '%j is not about long texts',
    (payload) => {
      expect(toLongWriting(payload)).toBeUndefined();
    },
  );
});

describe('numbers', () => {
  it('groups thousands with a full stop', () => {
    expect([0, 999, 12345, 1234567].map(formatCount)).toEqual(['0', '999', '12.345', '1.234.567']);
  });

  it('floors the percentage and gives 0 without a total', () => {
    expect(writingPercent(1200, 4500)).toBe(26);
    expect(writingPercent(5, 0)).toBe(0);
    expect(writingPercent(4500, 4500)).toBe(100);
  });
});

describe('pausedText', () => {
  // Each reason native code gives has its own cause; only a focus change is a window change.
  it.each([
    ['focusOnApp', 'No se escribió: el cursor estaba en esta ventana.'],
    ['focusChanged', 'Se detuvo en la palabra 9 de 126 porque cambió la ventana.'],
    ['elevated', 'Se detuvo en la palabra 9 de 126 porque ese programa se ejecuta con otro usuario'],
    ['keysRefused', 'Se detuvo en la palabra 9 de 126 porque el sistema no aceptó las teclas.'],
    ['', 'Se detuvo en la palabra 9 de 126 porque el sistema no aceptó las teclas.'],
  ])('%s', (reason, start) => {
    const text = pausedText(9, 126, reason);
    expect(text.startsWith(start)).toBe(true);
    expect(text).toContain('Ctrl + Windows');
  });
});
