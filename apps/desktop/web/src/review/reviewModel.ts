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

export const excerptLimit = 450;

export interface PanelPlacement {
  left: number;
  top: number;
}

const GAP = 12;
const EDGE = 8;

/**
 * The panel's top-left corner in a window of width × height (the monitor's work area),
 * for a panel of the given size: below the framed words (all boxes together), else above
 * them, else to their right or left, each only where the panel fits whole and so covers
 * no frame; failing all four (frames all over the window), the corner that covers the
 * least of them. Without boxes: near the bottom-right corner.
 */
export function panelPlacement(
  items: ReviewItem[],
  width: number,
  height: number,
  panel: { width: number; height: number },
): PanelPlacement {
  const boxes: ReviewBox[] = items.flatMap((item) => item.boxes);
  const maxLeft = width - panel.width - EDGE;
  const maxTop = height - panel.height - EDGE;
  if (boxes.length === 0) return { left: Math.max(EDGE, width - panel.width - 24), top: Math.max(EDGE, height - panel.height - 96) };
  const x0 = Math.min(...boxes.map((b) => b.x));
  const y0 = Math.min(...boxes.map((b) => b.y));
  const x1 = Math.max(...boxes.map((b) => b.x + b.width));
  const y1 = Math.max(...boxes.map((b) => b.y + b.height));
  const alongX = Math.max(EDGE, Math.min(x0, maxLeft));
  const alongY = Math.max(EDGE, Math.min(y0, maxTop));
  const candidates: PanelPlacement[] = [
    { left: alongX, top: y1 + GAP },
    { left: alongX, top: y0 - GAP - panel.height },
    { left: x1 + GAP, top: alongY },
    { left: x0 - GAP - panel.width, top: alongY },
  ];
  const fits = (p: PanelPlacement) => p.left >= EDGE && p.top >= EDGE && p.left <= maxLeft && p.top <= maxTop;
  const found = candidates.find(fits);
  if (found) return found;
  const right = Math.max(EDGE, maxLeft);
  const bottom = Math.max(EDGE, maxTop);
  const corners: PanelPlacement[] = [
    { left: right, top: bottom },
    { left: EDGE, top: bottom },
    { left: right, top: EDGE },
    { left: EDGE, top: EDGE },
  ];
  const covered = (p: PanelPlacement) =>
    boxes.reduce((sum, b) => {
      const w = Math.min(p.left + panel.width, b.x + b.width) - Math.max(p.left, b.x);
      const h = Math.min(p.top + panel.height, b.y + b.height) - Math.max(p.top, b.y);
      return sum + (w > 0 && h > 0 ? w * h : 0);
    }, 0);
  return corners.reduce((best, p) => (covered(p) < covered(best) ? p : best));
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
