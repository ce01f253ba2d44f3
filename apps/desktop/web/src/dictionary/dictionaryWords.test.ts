import { describe, expect, it } from 'vitest';
import { decodeUtf8, splitPieces, trimToWord } from './dictionaryWords';

describe('trimToWord', () => {
  it.each([
    ['¿Cómo?', 'Cómo'],
    ['Zuluaga,', 'Zuluaga'],
    ['120/80.', '120/80'],
    ['«Ñandú»', 'Ñandú'],
    ['—', ''],
    ['...', ''],
  ])('%s gives %s', (piece, word) => {
    expect(trimToWord(piece)).toBe(word);
  });
});

describe('splitPieces', () => {
  it('keeps every character and marks only pieces with a word', () => {
    const text = '  ¿Cómo? está —\tel\u00a0paciente...\n';
    const pieces = splitPieces(text);
    expect(pieces.map((p) => p.text).join('')).toBe(text);
    expect(pieces.filter((p) => p.word).map((p) => p.text)).toEqual(['¿Cómo?', 'está', 'el', 'paciente...']);
  });
});

describe('decodeUtf8', () => {
  it('reads UTF-8 with or without a byte-order mark and refuses other bytes', () => {
    const bytes = (...b: number[]) => new Uint8Array(b).buffer;
    expect(decodeUtf8(new TextEncoder().encode('acción').buffer as ArrayBuffer)).toBe('acción');
    expect(decodeUtf8(bytes(0xef, 0xbb, 0xbf, 0x61))).toBe('\ufeffa');
    expect(decodeUtf8(bytes(0x61, 0xf3, 0x6e))).toBeNull(); // "ó" in Latin-1
  });
});
