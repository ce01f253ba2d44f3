// The voice-donation consent as the service reports it, read field by field.
import { isObject } from '../bridge/types';

export interface VoiceStatus {
  aceptado: boolean;
  desde: number | null;
  dictados: number;
  borrado_pendiente: boolean;
}

/**
 * The status in an answer. As native code does, the consent is in force only when
 * `aceptado` is the value true, and a deletion is pending only when `borrado_pendiente`
 * is; a status in force must have the whole shape. Null when the answer is no object,
 * or a consent in force comes without a readable date or count.
 */
export function readVoiceStatus(answer: unknown): VoiceStatus | null {
  if (!isObject(answer)) return null;
  const { aceptado, desde, dictados, borrado_pendiente: pending } = answer;
  if (aceptado !== true) return { aceptado: false, desde: null, dictados: 0, borrado_pendiente: pending === true };
  if (typeof pending !== 'boolean') return null;
  if (desde !== null && desde !== undefined && !(typeof desde === 'number' && Number.isFinite(desde))) {
    return null;
  }
  if (!(typeof dictados === 'number' && Number.isInteger(dictados) && dictados >= 0)) return null;
  return { aceptado, desde: typeof desde === 'number' ? desde : null, dictados, borrado_pendiente: pending };
}

const dateFormat = new Intl.DateTimeFormat('es-CO', { day: 'numeric', month: 'long', year: 'numeric' });

/** Unix seconds as the local calendar date: "5 de marzo de 2025". */
export function formatConsentDate(seconds: number): string {
  return dateFormat.format(new Date(seconds * 1000));
}
