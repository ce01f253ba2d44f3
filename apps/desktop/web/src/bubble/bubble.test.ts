import { describe, expect, it } from 'vitest';
import { litBars } from './BubbleMeter';
import { clipProvisional } from './clipProvisional';

describe('litBars', () => {
  it.each([
    [0, 0],
    [0.002, 0],
    [0.003, 1],
    [0.027, 2],
    [0.075, 3],
    [0.1, 3],
    [0.147, 4],
    [0.243, 5],
    [1, 5],
    [-0.5, 0],
    [Number.NaN, 0],
  ])('level %s lights %s bars', (level, bars) => {
    expect(litBars(level)).toBe(bars);
  });
});

describe('clipProvisional', () => {
  const a110 = 'a'.repeat(110);
  it.each([
    ['short text unchanged', 'hola', 'hola'],
    ['exactly the limit whole', a110, a110],
    ['one over keeps the last 110 behind an ellipsis', `x${a110}`, `…${a110}`],
    // "😀" is two UTF-16 units; the cut falls between them.
    ['an emoji split by the cut loses its orphaned half', `😀${'b'.repeat(109)}`, `…${'b'.repeat(109)}`],
    ['an emoji whole at the cut stays', `x😀${'b'.repeat(108)}`, `…😀${'b'.repeat(108)}`],
  ])('%s', (_name, text, shown) => {
    const result = clipProvisional(text, 110);
    expect(result).toBe(shown);
    expect(result.length).toBeLessThanOrEqual(111);
  });
});
