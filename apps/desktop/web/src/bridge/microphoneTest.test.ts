import { describe, expect, it } from 'vitest';
import { applyMicTestEvent, micTestRejected, startedMicTestState, type MicTestState } from './microphoneTest';

const run = (...payloads: unknown[]): MicTestState =>
  payloads.reduce<MicTestState>((s, p) => applyMicTestEvent(s, p), startedMicTestState);

describe('microphone test', () => {
  it('keeps the highest level and ends done', () => {
    const s = run(
      { kind: 'device', name: 'Micrófono' },
      { kind: 'level', value: 0.2 },
      { kind: 'level', value: 0.05 },
      { kind: 'done', peak: 0.1 },
    );
    expect(s).toEqual({ running: false, device: 'Micrófono', level: 0, peak: 0.2, failed: '', done: true });
  });

  it('without level events the peak is the one the done event gives', () => {
    expect(run({ kind: 'done', peak: 0.3 }).peak).toBe(0.3);
  });

  it('failure and rejection end the test without done', () => {
    expect(run({ kind: 'failed', reason: 'no microphone found' })).toMatchObject({
      running: false, done: false, failed: 'no microphone found',
    });
    expect(micTestRejected(startedMicTestState, new Error('Falló'))).toMatchObject({ running: false, failed: 'Falló' });
    expect(run({ kind: 'other' })).toBe(startedMicTestState);
  });
});
