// The page's view of a long text (a transcript or a summary) that native code types
// into another program's document, read from the "dictation" event and long_status.
import { isObject } from '../bridge/types';
import { shortcutLabel } from '../platform';

export type LongWriting =
  | { kind: 'none' }
  | { kind: 'armed'; written: number; total: number }
  | { kind: 'writing'; written: number; total: number }
  | { kind: 'paused'; written: number; total: number; reason: string }
  | { kind: 'done'; total: number };

export const noLongWriting: LongWriting = { kind: 'none' };

function count(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** The long-text value a payload stands for, or undefined when it is about something else. */
export function toLongWriting(payload: unknown): LongWriting | undefined {
  if (!isObject(payload)) return undefined;
  const written = count(payload.written);
  const total = count(payload.total);
  switch (payload.kind) {
    case 'longArmed':
      return payload.armed === true ? { kind: 'armed', written, total } : noLongWriting;
    case 'longProgress':
      return { kind: 'writing', written, total };
    case 'longPaused':
      return {
        kind: 'paused',
        written,
        total,
        reason: typeof payload.reason === 'string' ? payload.reason : '',
      };
    case 'longDone':
      return { kind: 'done', total };
    default:
      return undefined;
  }
}

const countFormat = new Intl.NumberFormat('es-CO', { maximumFractionDigits: 0, useGrouping: true });

/** A whole number with a full stop between groups of three digits: 12.345. */
export function formatCount(value: number): string {
  return countFormat.format(value);
}

/** Whole per cent typed so far, 0 while the total is unknown. */
export function writingPercent(written: number, total: number): number {
  return total === 0 ? 0 : Math.floor((written / total) * 100);
}

/**
 * Why a long text stopped, and what to do next, for each reason native code gives:
 * "focusOnApp", "focusChanged", "elevated"; any other reason means the keys were not
 * taken.
 */
export function pausedText(written: number, total: number, reason: string): string {
  if (reason === 'focusOnApp') {
    return `No se escribió: el cursor estaba en esta ventana. Haga clic en su documento y oprima ${shortcutLabel}.`;
  }
  const where = `Se detuvo en la palabra ${formatCount(written)} de ${formatCount(total)}`;
  const meanwhile = `Mientras tanto ${shortcutLabel} continúa este texto en vez de dictar; para volver a dictar, cancele la escritura.`;
  switch (reason) {
    case 'focusChanged':
      return `${where} porque cambió la ventana. Ponga el cursor al final del texto ya escrito y oprima ${shortcutLabel} para continuar. ${meanwhile}`;
    case 'elevated':
      return `${where} porque ese programa se ejecuta con otro usuario y no acepta las teclas de Norquill. Ponga el cursor en un documento de otro programa y oprima ${shortcutLabel} para continuar allí. ${meanwhile}`;
    default:
      return `${where} porque el sistema no aceptó las teclas. Ponga el cursor al final del texto ya escrito y oprima ${shortcutLabel} para intentarlo de nuevo. ${meanwhile}`;
  }
}
