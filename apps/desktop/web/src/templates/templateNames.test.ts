import { describe, expect, it } from 'vitest';
import { duplicateName, refusal, screenKey, storeKey, storedName } from './templateNames';

describe('name keys', () => {
  it('the screen ignores case and marks, not blanks or punctuation', () => {
    expect(screenKey('  Examen Físico Normal ')).toBe(screenKey('examen fisico normal'));
    expect(screenKey('niño')).toBe(screenKey('nino'));
    expect(screenKey('examen  fisico')).not.toBe(screenKey('examen fisico'));
  });

  it.each([
    ['Examen  Físico,  normal', 'Examen Físico, normal', 'examen fisico normal'],
    ['plantilla examen', 'examen', 'examen'],
    ['Plantilla: examen', 'examen', 'examen'],
    ['plantilla', '', ''],
    ['niño', 'niño', 'niño'],
    ['x'.repeat(70), 'x'.repeat(60), 'x'.repeat(60)],
  ])('the store keeps %j as %j with key %j', (name, stored, key) => {
    expect(storedName(name)).toBe(stored);
    expect(storeKey(name)).toBe(key);
  });
});

describe('refusal', () => {
  const list = [
    { name: 'examen físico normal', text: 'a' },
    { name: 'niño sano', text: 'b' },
  ];
  const full = Array.from({ length: 200 }, (_, i) => ({ name: `nota ${i}`, text: 't' }));
  it.each([
    ['Examen Fisico Normal', null, duplicateName],
    ['Examen Físico Normal', 0, null], // its own name in other capitals
    ['nino sano', null, duplicateName],
    ['examen, físico normal', null, 'Ya existe una plantilla que se dicta igual: «plantilla examen físico normal».'],
    ['plantilla niño sano', 0, 'Ya existe una plantilla que se dicta igual: «plantilla niño sano».'],
    ['¿?', null, 'Ese nombre no se puede dictar: use palabras, no solo signos ni la palabra «plantilla».'],
    ['evolución', null, null],
  ])('%j at %j', (name, position, expected) => {
    expect(refusal(list, name, position)).toBe(expected);
  });

  it('refuses a template beyond the 200th, not an edit', () => {
    expect(refusal(full, 'otra', null)).toBe('Ya tiene 200 plantillas, el máximo. Elimine una para agregar otra.');
    expect(refusal(full, 'otra', 5)).toBeNull();
  });
});
