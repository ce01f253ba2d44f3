import { describe, expect, it } from 'vitest';
import type { ReviewBox, ReviewItem } from '../bridge/types';
import { excerptRanges, panelPlacement, warnedItems } from './reviewModel';

function item(text: string, startChar: number, extra: Partial<ReviewItem> = {}): ReviewItem {
  return { kind: 'medicamento', text, confusable: [], startChar, endChar: startChar + Array.from(text).length, boxes: [], ...extra };
}
const box = (x: number, y: number) => ({ x, y, width: 40, height: 20 });

describe('panelPlacement', () => {
  const panel = { width: 440, height: 300 };
  const covers = (p: { left: number; top: number }, b: ReviewBox) =>
    p.left < b.x + b.width && b.x < p.left + panel.width && p.top < b.y + b.height && b.y < p.top + panel.height;
  it.each([
    ['below all the framed words', [box(100, 50), box(300, 90)], 1920, 1040, { left: 100, top: 122 }],
    ['kept inside the right edge', [box(1800, 50)], 1920, 1040, { left: 1472, top: 82 }],
    ['above them near the bottom of the work area', [box(100, 900)], 1920, 1040, { left: 100, top: 588 }],
    ['to their right in a low work area', [box(100, 150)], 1920, 400, { left: 152, top: 92 }],
    ['to their left when the right has no room', [box(700, 150)], 800, 400, { left: 248, top: 92 }],
  ])('%s', (_name, boxes, w, h, expected) => {
    const items = [item('a', 0), item('b', 2, { boxes })];
    const placed = panelPlacement(items, w, h, panel);
    expect(placed).toEqual(expected);
    expect(boxes.some((b) => covers(placed, b))).toBe(false);
    expect(placed.left).toBeGreaterThanOrEqual(8);
    expect(placed.top + panel.height).toBeLessThanOrEqual(h - 8);
  });

  it('takes the corner that covers the least when frames leave no room around them', () => {
    const spread = [box(700, 100), box(10, 122), box(5, 590)];
    expect(panelPlacement([item('a', 0, { boxes: spread })], 800, 600, panel)).toEqual({ left: 352, top: 292 });
  });

  it('stands near the bottom-right corner without boxes', () => {
    expect(panelPlacement([item('a', 0)], 1920, 1040, panel)).toEqual({ left: 1456, top: 644 });
  });
});

describe('warnedItems', () => {
  it('warns once per text in any case, only when its first item has look-alikes', () => {
    const items = [
      item('Dopamina', 0, { confusable: ['dobutamina'] }),
      item('dopamina', 10, { confusable: ['dobutamina'] }),
      item('Ecografía', 20, { kind: 'examen' }),
      item('ecografía', 30, { kind: 'examen', confusable: ['ecocardiografía'] }),
      item('ECOGRAFÍA', 40, { kind: 'examen', confusable: ['x'] }),
    ];
    expect(warnedItems(items).map((i) => i.startChar)).toEqual([0]);
  });
});

describe('excerptRanges', () => {
  const sentences = ['Uno.', ' Dos con dopamina.', ' Tres?', ' Cuatro!', '\nCinco con heparina.', ' Seis'];
  const pad = ' Relleno.'.repeat(50);
  const text = sentences.join('') + pad;
  const points = Array.from(text);
  const at = (word: string) => Array.from(text.slice(0, text.indexOf(word))).length;

  it('keeps only the sentences and lines that hold terms past the limit', () => {
    const ranges = excerptRanges(points, [item('heparina', at('heparina')), item('dopamina', at('dopamina'))]);
    expect(ranges.map(([a, b]) => points.slice(a, b).join(''))).toEqual([' Dos con dopamina.', 'Cinco con heparina.']);
  });

  it.each([
    ['whole from the first non-blank at exactly the limit', `  ${'a'.repeat(448)}`, [[2, 450]]],
    ['blank text has nothing', ' \n\t', []],
    ['empty text has nothing', '', []],
  ])('%s', (_name, t, expected) => {
    expect(excerptRanges(Array.from(t), [item('a', 2)])).toEqual(expected);
  });

  it('cuts a text of 451 code points, counting an emoji once', () => {
    const t = `😀 dopamina. ${'b'.repeat(439)}`;
    const p = Array.from(t);
    expect(p.length).toBe(451);
    expect(excerptRanges(p, [item('dopamina', 2)])).toEqual([[0, 11]]);
  });
});
