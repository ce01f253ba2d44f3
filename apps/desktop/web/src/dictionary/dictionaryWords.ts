// The last dictation as clickable words, and the clean-up of a clicked word.

const edges = /^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu;

/** Drops leading and trailing characters that are neither letters nor numbers. */
export function trimToWord(piece: string): string {
  return piece.replace(edges, '');
}

export interface Piece {
  text: string;
  word: boolean; // drawn as a button
}

/** The text cut into white-space runs and the pieces between them, every character kept. */
export function splitPieces(text: string): Piece[] {
  return text
    .split(/(\p{White_Space}+)/u)
    .filter((part) => part !== '')
    .map((part) => ({ text: part, word: !/^\p{White_Space}+$/u.test(part) && trimToWord(part) !== '' }));
}

export const notUtf8Message =
  'El archivo no está en UTF-8. Guárdelo como texto UTF-8 y vuelva a importarlo.';

/** The file's whole text (a byte-order mark kept), or null when its bytes are not valid UTF-8. */
export function decodeUtf8(bytes: ArrayBuffer): string | null {
  try {
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return null;
  }
}

/** The export file: the text of dictionary_text behind a byte-order mark. */
export function exportDocument(text: string): Blob {
  return new Blob(['\uFEFF', text], { type: 'text/plain;charset=utf-8' });
}
