import type { SpellingState } from './bridge/types';

const MIB = 1_048_576;

/** Halves round upwards, as the page's texts count. */
function roundHalfUp(value: number): number {
  return Math.floor(value + 0.5);
}

/** "2 de 3 MB (50 %)": megabytes of 1,048,576 bytes, the percentage floored. */
export function formatSizeProgress(done: number, total: number): string {
  const percent = total === 0 ? 0 : Math.floor((done / total) * 100);
  return `${roundHalfUp(done / MIB)} de ${roundHalfUp(total / MIB)} MB (${percent} %)`;
}

/** 0 to 100: the square root spreads quiet levels; an RMS of 0.3 or more fills the meter. */
export function meterPercent(level: number): number {
  if (!(level > 0)) return 0;
  return Math.min(100, roundHalfUp(Math.sqrt(level / 0.3) * 100));
}

export const spellingStateTexts: Record<SpellingState, string> = {
  off: 'Apagado.',
  downloading: 'Descargando por primera vez (unos 150 MB); se activa sola al terminar.',
  starting: 'Iniciando (puede tardar hasta 30 segundos)…',
  ready: 'Activo.',
  unavailable: 'No disponible en este equipo: el dictado sigue funcionando con el diccionario.',
};
