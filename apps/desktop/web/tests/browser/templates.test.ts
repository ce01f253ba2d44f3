import { describe, expect, it } from 'vitest';
import type { OpenedPage } from './harness';
import { argsOf, sectionSuite, waitForCalls } from './screens';

const suite = sectionSuite();
const exam = { name: 'examen físico normal', text: 'Paciente alerta.' };
const note = { name: 'nota de evolución', text: 'Evoluciona bien.' };

function openTemplates(list: unknown[] = [exam, note], commands = {}) {
  return suite.open('Plantillas', { get_templates: { value: list }, save_templates: { defer: true }, ...commands });
}

const cards = (o: OpenedPage) =>
  o.page.locator('main section.card').evaluateAll((s) => s.map((c) => [c.querySelector('strong')?.textContent, c.querySelector('.template-text')?.textContent]));
const message = (o: OpenedPage) => o.page.locator('p.message').evaluate((p) => [p.getAttribute('data-tone'), p.textContent, !!p.closest('form')]);
const save = (o: OpenedPage) => o.page.getByRole('button', { name: 'Guardar plantilla' });

async function fill(o: OpenedPage, name: string, text?: string) {
  await o.page.getByLabel('Nombre (lo que dirá después de «plantilla»)').fill(name);
  if (text !== undefined) await o.page.locator('form textarea').fill(text);
}

describe('templates', () => {
  it('starts from the example and stores it as the only template', async () => {
    const o = await openTemplates([]);
    await o.page.getByText('Aún no tiene plantillas.').waitFor();
    await o.page.getByRole('button', { name: 'Empezar con un ejemplo' }).click();
    expect(await o.page.locator('form h2').textContent()).toBe('Nueva plantilla');
    expect(await o.page.locator('form textarea').inputValue()).toBe(
      'Paciente alerta, orientado, hidratado.\nRuidos cardíacos rítmicos, sin soplos. Murmullo vesicular conservado.\nAbdomen blando, depresible, no doloroso.',
    );
    await save(o).click();
    await o.waitForCall('save_templates');
    const sent = (await argsOf(o, 'save_templates'))[0] as { templates: { name: string; text: string }[] };
    expect(sent.templates.map((t) => t.name)).toEqual(['examen físico normal']);
    await o.release('save_templates', { value: sent.templates });
    await expect.poll(() => message(o)).toEqual(['ok', 'Guardada. Ya puede usarla al dictar.', false]);
    expect(await cards(o)).toEqual([['«plantilla examen físico normal»', sent.templates[0].text]]);
  });

  it('adds at the end, edits in place, deletes', async () => {
    const o = await openTemplates();
    await expect.poll(() => cards(o)).toHaveLength(2);
    await o.page.getByRole('button', { name: 'Nueva plantilla' }).click();
    expect(await save(o).isDisabled()).toBe(true);
    await fill(o, '  control prenatal ', '\n\nTexto\n');
    await save(o).click();
    await o.waitForCall('save_templates');
    expect(await argsOf(o, 'save_templates')).toEqual([{ templates: [exam, note, { name: 'control prenatal', text: '\n\nTexto\n' }] }]);
    await o.release('save_templates', { value: [exam, note, { name: 'control prenatal', text: 'Texto' }] });
    await expect.poll(() => cards(o)).toEqual([
      ['«plantilla examen físico normal»', 'Paciente alerta.'],
      ['«plantilla nota de evolución»', 'Evoluciona bien.'],
      ['«plantilla control prenatal»', 'Texto'],
    ]);
    await o.page.getByRole('button', { name: 'Editar' }).first().click();
    expect(await o.page.locator('form h2').textContent()).toBe('Editar plantilla');
    await fill(o, 'Examen Físico Normal', 'Otro texto.'); // its own name in other capitals
    await save(o).click();
    await waitForCalls(o, 'save_templates', 2);
    expect((await argsOf(o, 'save_templates'))[1]).toEqual({
      templates: [{ name: 'Examen Físico Normal', text: 'Otro texto.' }, note, { name: 'control prenatal', text: 'Texto' }],
    });
    await o.release('save_templates', { value: [{ name: 'Examen Físico Normal', text: 'Otro texto.' }, note] });
    await expect.poll(() => cards(o)).toHaveLength(2);
    await o.page.getByRole('button', { name: 'Eliminar nota de evolución' }).click();
    await waitForCalls(o, 'save_templates', 3);
    expect((await argsOf(o, 'save_templates'))[2]).toEqual({ templates: [{ name: 'Examen Físico Normal', text: 'Otro texto.' }] });
    await o.release('save_templates', { error: 'Disco lleno' });
    await expect.poll(() => message(o)).toEqual(['error', 'No se pudo guardar: Disco lleno', false]);
    expect(await cards(o)).toHaveLength(2);
  });

  it.each([
    ['Examen Fisico Normal', 'Ya existe una plantilla con ese nombre.'],
    ['examen, físico   normal', 'Ya existe una plantilla que se dicta igual: «plantilla examen físico normal».'],
    ['Plantilla examen fisico normal', 'Ya existe una plantilla que se dicta igual: «plantilla examen físico normal».'],
    ['¡¿?!', 'Ese nombre no se puede dictar: use palabras, no solo signos ni la palabra «plantilla».'],
  ])('renaming onto %j is refused and nothing is sent', async (name, refusal) => {
    const o = await openTemplates();
    await expect.poll(() => cards(o)).toHaveLength(2);
    await o.page.getByRole('button', { name: 'Editar' }).nth(1).click();
    await fill(o, name);
    await save(o).click();
    await expect.poll(() => message(o)).toEqual(['error', refusal, true]);
    await o.page.waitForTimeout(100);
    expect(await argsOf(o, 'save_templates')).toEqual([]);
    await o.page.getByRole('button', { name: 'Cancelar' }).click();
    expect(await message(o)).toEqual(['error', refusal, false]);
  });

  it('limits: 60 and 5,000 characters, and no template beyond the 200th', async () => {
    const full = Array.from({ length: 200 }, (_, i) => ({ name: `nota ${i}`, text: 't' }));
    const o = await openTemplates(full);
    await expect.poll(() => cards(o)).toHaveLength(200);
    await o.page.getByRole('button', { name: 'Nueva plantilla' }).click();
    expect(await o.page.getByLabel('Nombre (lo que dirá después de «plantilla»)').getAttribute('maxlength')).toBe('60');
    expect(await o.page.locator('form textarea').getAttribute('maxlength')).toBe('5000');
    await fill(o, 'otra más', 'x');
    await save(o).click();
    await expect.poll(() => message(o)).toEqual(['error', 'Ya tiene 200 plantillas, el máximo. Elimine una para agregar otra.', true]);
    expect(await argsOf(o, 'save_templates')).toEqual([]);
  });

  it('a deletion while the form is open does not move what the form edits', async () => {
    const o = await openTemplates();
    await expect.poll(() => cards(o)).toHaveLength(2);
    await o.page.getByRole('button', { name: 'Editar' }).nth(1).click();
    await o.page.getByRole('button', { name: 'Eliminar examen físico normal' }).click();
    await fill(o, 'nota de evolución', 'Nuevo.');
    await save(o).click();
    await o.waitForCall('save_templates');
    await o.release('save_templates', { value: [note] });
    await waitForCalls(o, 'save_templates', 2);
    expect((await argsOf(o, 'save_templates'))[1]).toEqual({ templates: [{ name: 'nota de evolución', text: 'Nuevo.' }] });
  });
});
