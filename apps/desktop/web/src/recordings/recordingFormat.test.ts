import { describe, expect, it } from 'vitest';
import {
  clipPreview,
  formatDuration,
  progressLine,
  readyLine,
  resizeNames,
  saveDialogOptions,
  withoutExtension,
} from './recordingFormat';
import { toRecordingState, toSummaryState, workingLine } from './recordingState';

describe('durations', () => {
  it.each([
    [0, 'menos de 1 min'],
    [29, 'menos de 1 min'],
    [30, '1 min'],
    [3569, '59 min'],
    [3570, '1 h 00 min'],
    [3900, '1 h 05 min'],
    [7290, '2 h 02 min'],
  ])('%d s reads %s', (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});

describe('progress and ready lines', () => {
  it.each([
    [{ done: 720, total: 3900, eta: 2400 }, '12 min de 1 h 05 min (18 %) · faltan unos 40 min'],
    [{ done: 720, total: null, eta: null }, '12 min'],
    [{ done: 720, total: 0, eta: null }, '12 min'],
    [{ done: 4000, total: 3900, eta: null }, '1 h 07 min de 1 h 05 min (102 %)'],
  ])('%j', (progress, line) => {
    expect(progressLine(progress)).toBe(line);
  });

  it.each([
    [{ file: 'audiencia.mp3', seconds: 4320, words: 10432, speakers: 3 }, '«audiencia.mp3»: 1 h 12 min de grabación, 10.432 palabras, 3 personas.'],
    [{ file: 'a.wav', seconds: 60, words: 1, speakers: 1 }, '«a.wav»: 1 min de grabación, 1 palabras, 1 persona.'],
    [{ file: 'a.wav', seconds: 10, words: 0, speakers: 0 }, '«a.wav»: menos de 1 min de grabación, 0 palabras.'],
  ])('%j', (facts, line) => {
    expect(readyLine(facts)).toBe(line);
  });
});

describe('preview and file names', () => {
  it('cuts the preview after 4,000 units', () => {
    expect(clipPreview('a'.repeat(4000))).toBe('a'.repeat(4000));
    expect(clipPreview('a'.repeat(4001))).toBe(`${'a'.repeat(4000)}…`);
  });

  it.each([
    ['audiencia.final.mp3', 'audiencia.final'],
    ['grabacion1', 'grabacion1'],
    ['raro.', 'raro.'],
  ])('%s without its extension is %s', (file, base) => {
    expect(withoutExtension(file)).toBe(base);
  });

  it('names the saved file after the recording and the text', () => {
    expect(saveDialogOptions('transcripcion', 'audiencia.final')).toEqual({
      title: 'Guardar la transcripción',
      defaultPath: 'audiencia.final - transcripción.txt',
      filters: [{ name: 'Texto', extensions: ['txt'] }],
    });
    expect(saveDialogOptions('resumen', 'grabacion').defaultPath).toBe('grabacion - resumen.txt');
    expect(saveDialogOptions('transcripcion', 'audiencia', '/home/ana/audiencias/').defaultPath).toBe(
      '/home/ana/audiencias/audiencia - transcripción.txt',
    );
    expect(saveDialogOptions('resumen', 'grabacion').title).toBe('Guardar el resumen');
  });

  it('keeps names by position when the speaker count changes', () => {
    expect(resizeNames(['Juez', 'Fiscal'], 3)).toEqual(['Juez', 'Fiscal', '']);
    expect(resizeNames(['Juez', 'Fiscal'], 1)).toEqual(['Juez']);
    expect(resizeNames(['Juez'], 0)).toEqual([]);
  });
});

describe('states from native code', () => {
  it('reads each recording field with its type', () => {
    expect(toRecordingState({ kind: 'transcribing', file: 'a.mp3', done: 5, total: null, eta: 'x', waiting: 1 })).toEqual({
      kind: 'transcribing', file: 'a.mp3', done: 5, total: null, eta: null, waiting: false,
    });
    expect(toRecordingState({ kind: 'ready', file: 'a', seconds: 1, words: 2, speakers: 2.7, stopped: 3 })).toEqual({
      kind: 'ready', file: 'a', seconds: 1, words: 2, speakers: 2, stopped: null, folder: '',
    });
    expect(toRecordingState({ kind: 'failed', reason: 'x', kept: { kind: 'ready', file: 'a', seconds: 1, words: 2, speakers: 0, stopped: null, folder: '/tmp' } })).toEqual({
      kind: 'failed', reason: 'x', kept: { kind: 'ready', file: 'a', seconds: 1, words: 2, speakers: 0, stopped: null, folder: '/tmp' },
    });
    expect(toRecordingState({ kind: 'cancelled', kept: { kind: 'idle' } })).toEqual({ kind: 'cancelled', kept: null });
    expect(toRecordingState({ kind: 'cancelled' })).toEqual({ kind: 'cancelled', kept: null });
    expect(toRecordingState({ kind: 'other' })).toBeUndefined();
    expect(toSummaryState({ kind: 'ready', unsupported: ['40 mg', 7] })).toEqual({ kind: 'ready', unsupported: ['40 mg'] });
  });

  it.each([
    ['Leyendo la transcripción', 1, 5, 'Leyendo la transcripción: parte 2 de 5'],
    ['Leyendo la transcripción', 5, 5, 'Leyendo la transcripción: parte 5 de 5'],
    ['Escribiendo lo esencial', 0, 1, 'Escribiendo lo esencial…'],
  ])('working %s %d of %d', (step, done, total, line) => {
    expect(workingLine(step, done, total)).toBe(line);
  });
});
