// The review overlay's pure parts: labels, panel placement, look-alike warnings and the
// ranges of the typed text that the panel's excerpt shows.
import type { ReviewBox, ReviewItem } from '../bridge/types';

export type TermKind = ReviewItem['kind'];

/** The label of each kind, in the legend's order. */
export const termKindLabels: [TermKind, string][] = [
  ['medicamento', 'Medicamento'],
  ['enfermedad', 'Enfermedad'],
  ['anatomia', 'Parte del cuerpo'],
  ['examen', 'Examen'],
  ['procedimiento', 'Procedimiento'],
];

export function kindLabel(kind: string): string {
  return termKindLabels.find(([k]) => k === kind)?.[1] ?? '';
}

export const excerptLimit = 450;

export type PanelPlacement = { left: number; top: number } | { right: number; bottom: number };

/** Under the first box of the list, kept inside the window; bottom-right without boxes. */
export function panelPlacement(items: ReviewItem[], width: number, height: number): PanelPlacement {
  const anchor: ReviewBox | undefined = items.find((item) => item.boxes.length > 0)?.boxes[0];
  if (!anchor) return { right: 24, bottom: 96 };
  return {
    left: Math.max(8, Math.min(anchor.x, width - 468)),
    top: Math.min(anchor.y + anchor.height + 12, height - 360),
  };
}

/** The items that get a look-alike warning: the first of each text (any case) with look-alikes. */
export function warnedItems(items: ReviewItem[]): ReviewItem[] {
  const seen = new Set<string>();
  const warned: ReviewItem[] = [];
  for (const item of items) {
    const key = item.text.toLowerCase();
    if (seen.has(key)) continue;
    seen.add(key);
    if (item.confusable.length > 0) warned.push(item);
  }
  return warned;
}

export function warningKindWord(kind: string): string {
  return kind === 'medicamento' || kind === 'examen' ? kind : 'procedimiento';
}

const WHITE = /\s/u;

/** [start, end) code point ranges of the text to show, given as code points. */
export function excerptRanges(points: string[], items: ReviewItem[]): [number, number][] {
  const n = points.length;
  const s = points.findIndex((p) => !WHITE.test(p));
  if (s < 0) return [];
  if (n <= excerptLimit) return [[s, n]];
  const ranges: [number, number][] = [];
  let i = s;
  for (let t = 0; t < n; t++) {
    const p = points[t];
    if (p === '\n' || p === '.' || p === '?' || p === '!') {
      if (t + 1 > i) ranges.push([i, t + 1]);
      i = t + 1;
    }
  }
  if (i < n) ranges.push([i, n]);
  return ranges.filter(([a, b]) => items.some((item) => item.startChar < b && item.endChar > a));
}
