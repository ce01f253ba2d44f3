import { describe, expect, it } from 'vitest';
import type { ReviewItem } from '../bridge/types';
import { excerptRanges, panelPlacement, warnedItems } from './reviewModel';

function item(text: string, startChar: number, extra: Partial<ReviewItem> = {}): ReviewItem {
  return { kind: 'medicamento', text, confusable: [], startChar, endChar: startChar + Array.from(text).length, boxes: [], ...extra };
}
const box = (x: number, y: number) => ({ x, y, width: 40, height: 20 });

describe('panelPlacement', () => {
  it.each([
    ['under the box', [box(100, 50)], 1920, 1080, { left: 100, top: 82 }],
    ['kept off the right edge', [box(700, 50)], 800, 1080, { left: 332, top: 82 }],
    ['narrow window pins left at 8', [box(300, 50)], 460, 1080, { left: 8, top: 82 }],
    ['near the left edge', [box(2, 50)], 1920, 1080, { left: 8, top: 82 }],
    ['near the bottom', [box(100, 1000)], 1920, 1080, { left: 100, top: 720 }],
    ['short window gives a negative top', [box(100, 10)], 1920, 300, { left: 100, top: -60 }],
    ['no boxes: bottom-right', [], 1920, 1080, { right: 24, bottom: 96 }],
  ])('%s', (_name, boxes, w, h, expected) => {
    const items = [item('a', 0), item('b', 2, { boxes })];
    expect(panelPlacement(items, w, h)).toEqual(expected);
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
