// The page's view of a long text (a transcript or a summary) that native code types
// into another program's document, read from the "dictation" event and long_status.
import { isObject } from '../bridge/types';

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
