import { describe, expect, it } from 'vitest';
import { formatSizeProgress, meterPercent } from './format';
import { isFloating, rootForLabel } from './routing';

describe('formatters', () => {
  it.each([
    [0, 0, '0 de 0 MB (0 %)'],
    [1572864, 3145728, '2 de 3 MB (50 %)'],
    [104857600, 157286400, '100 de 150 MB (66 %)'],
    [524288, 1048576, '1 de 1 MB (50 %)'],
    [1048575, 1048576, '1 de 1 MB (99 %)'],
  ])('formatSizeProgress(%d, %d)', (done, total, text) => {
    expect(formatSizeProgress(done, total)).toBe(text);
  });

  it.each([
    [0, 0],
    [0.075, 50],
    [0.3, 100],
    [1, 100],
    [0.0012, 6],
    [-1, 0],
    [Number.NaN, 0],
  ])('meterPercent(%d) = %d', (level, percent) => {
    expect(meterPercent(level)).toBe(percent);
  });
});

describe('window routing', () => {
  it.each([
    ['bubble', 'bubble', true],
    ['review', 'review', true],
    ['main', 'main', false],
    ['Bubble', 'main', false],
    ['otra', 'main', false],
    [undefined, 'main', false],
  ])('label %s mounts %s', (label, root, floating) => {
    const r = rootForLabel(label);
    expect(r).toBe(root);
    expect(isFloating(r)).toBe(floating);
  });
});
