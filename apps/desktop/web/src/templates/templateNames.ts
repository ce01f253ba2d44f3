// Template names as the screen compares them, and as the native store cleans and keys
// them (which decides what the store keeps).
import type { Template } from '../bridge/types';

/** The screen's key: trimmed, lower case, without combining marks (ñ counts as n). */
export function screenKey(name: string): string {
  return name.trim().toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '');
}

const plainVowels: Record<string, string> = {
  à: 'a', á: 'a', ä: 'a', è: 'e', é: 'e', ë: 'e', ì: 'i', í: 'i', ï: 'i',
  ò: 'o', ó: 'o', ö: 'o', ù: 'u', ú: 'u', ü: 'u',
};

function keyWords(name: string): string[] {
  return name
    .split(/\p{White_Space}+/u)
    .map((word) =>
      [...word.toLowerCase()]
        .map((c) => plainVowels[c] ?? c)
        .filter((c) => /[\p{L}\p{N}]/u.test(c))
        .join(''),
    )
    .filter((word) => word !== '');
}

/** The name as the store keeps it: one blank between words, no leading word "plantilla", 60 characters. */
export function storedName(name: string): string {
  let cleaned = name.split(/\p{White_Space}+/u).filter((w) => w !== '').join(' ');
  if (keyWords(cleaned)[0] === 'plantilla') {
    const blank = cleaned.indexOf(' ');
    cleaned = blank < 0 ? '' : cleaned.slice(blank + 1);
  }
  return [...cleaned].slice(0, 60).join('');
}

/** The store's key of a name: its words lower-cased, accents of vowels and signs dropped. */
export function storeKey(name: string): string {
  return keyWords(storedName(name)).join(' ');
}

export const TEMPLATE_LIMIT = 200;

export const duplicateName = 'Ya existe una plantilla con ese nombre.';

/**
 * Why `candidate` cannot be stored at `position` (null: a new template) of `list`, or
 * null when it can: the store would drop it, or drop another template in its place.
 */
export function refusal(list: Template[], candidate: string, position: number | null): string | null {
  const others = list.filter((_, i) => i !== position);
  const key = screenKey(candidate);
  if (others.some((t) => screenKey(t.name) === key)) return duplicateName;
  const stored = storeKey(candidate);
  if (stored === '') return 'Ese nombre no se puede dictar: use palabras, no solo signos ni la palabra «plantilla».';
  const twin = others.find((t) => storeKey(t.name) === stored);
  if (twin) return `Ya existe una plantilla que se dicta igual: «plantilla ${twin.name}».`;
  if (position === null && list.length >= TEMPLATE_LIMIT) {
    return `Ya tiene ${TEMPLATE_LIMIT} plantillas, el máximo. Elimine una para agregar otra.`;
  }
  return null;
}
