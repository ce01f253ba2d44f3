import { describe, expect, it } from 'vitest';
import type { OpenedPage } from './harness';
import { argsOf, sectionSuite, waitForCalls } from './screens';

const suite = sectionSuite();
const stored = [
  { spoken: 'su luaga', written: 'Zuluaga' },
  { spoken: '', written: 'Ecopetrol' },
];

function openDictionary(commands = {}) {
  return suite.open('Diccionario', {
    get_dictionary: { value: stored },
    save_dictionary: { defer: true },
    parse_dictionary: { defer: true },
    last_dictation: { value: null },
    ...commands,
  });
}

const rows = (o: OpenedPage) =>
  o.page.locator('table.table tbody tr').evaluateAll((r) => r.map((tr) => [...tr.querySelectorAll('td')].slice(0, 2).map((td) => td.textContent)));
const heading = (o: OpenedPage) => o.page.locator('h2', { hasText: 'Mis palabras' }).textContent();
const message = (o: OpenedPage) => o.page.locator('p.message').evaluate((p) => [p.getAttribute('data-tone'), p.textContent]);

async function add(o: OpenedPage, written: string, spoken = '') {
  await o.page.getByLabel('Se escribe').fill(written);
  await o.page.getByLabel('Cuando el sistema entiende (opcional)').fill(spoken);
  await o.page.getByLabel('Se escribe').press('Enter');
}

describe('list', () => {
  it('adds in front, draws what the save answers, deletes', async () => {
    const o = await openDictionary();
    await expect.poll(() => rows(o)).toEqual([['Zuluaga', 'su luaga'], ['Ecopetrol', 'Siempre así']]);
    expect(await heading(o)).toBe('Mis palabras (2)');
    await add(o, '  Cárdenas  ', ' car denas ');
    await o.waitForCall('save_dictionary');
    expect(await argsOf(o, 'save_dictionary')).toEqual([{ entries: [{ spoken: 'car denas', written: 'Cárdenas' }, ...stored] }]);
    expect(await o.page.getByLabel('Se escribe').inputValue()).toBe('');
    // The native cleaning may differ from what was sent: the table shows the answer.
    await o.release('save_dictionary', { value: [{ spoken: 'car denas', written: 'Cárdenas' }, stored[1]] });
    await expect.poll(() => rows(o)).toEqual([['Cárdenas', 'car denas'], ['Ecopetrol', 'Siempre así']]);
    expect(await message(o)).toEqual(['ok', 'Guardado. Se usa desde el próximo dictado.']);
    await o.page.getByRole('button', { name: 'Eliminar Cárdenas' }).click();
    await waitForCalls(o, 'save_dictionary', 2);
    expect((await argsOf(o, 'save_dictionary'))[1]).toEqual({ entries: [stored[1]] });
    await o.release('save_dictionary', { value: [] });
    await o.page.getByText('Aún no hay palabras. Agregue la primera arriba o importe una lista.').waitFor();
    expect(await heading(o)).toBe('Mis palabras (0)');
    expect(await message(o)).toEqual(['ok', 'Eliminado.']);
    expect(await o.page.getByRole('button', { name: 'Exportar lista' }).isDisabled()).toBe(true);
  });

  it('two quick changes are both saved, the second after the first answered', async () => {
    const o = await openDictionary();
    await expect.poll(() => rows(o)).toHaveLength(2);
    await add(o, 'Uno');
    await o.waitForCall('save_dictionary');
    await add(o, 'Dos');
    await o.page.getByRole('button', { name: 'Eliminar Ecopetrol' }).click();
    await o.page.waitForTimeout(150);
    expect(await argsOf(o, 'save_dictionary')).toHaveLength(1);
    await o.release('save_dictionary', { value: [{ spoken: '', written: 'Uno' }, ...stored] });
    await waitForCalls(o, 'save_dictionary', 2);
    expect((await argsOf(o, 'save_dictionary'))[1]).toEqual({ entries: [{ spoken: '', written: 'Dos' }, { spoken: '', written: 'Uno' }, ...stored] });
    await o.release('save_dictionary', { value: [{ spoken: '', written: 'Dos' }, { spoken: '', written: 'Uno' }, ...stored] });
    await waitForCalls(o, 'save_dictionary', 3);
    expect((await argsOf(o, 'save_dictionary'))[2]).toEqual({ entries: [{ spoken: '', written: 'Dos' }, { spoken: '', written: 'Uno' }, stored[0]] });
    await o.release('save_dictionary', { error: 'No hay espacio en el disco' });
    await expect.poll(() => message(o)).toEqual(['error', 'No se pudo guardar: No hay espacio en el disco']);
    expect(await rows(o)).toEqual([['Dos', 'Siempre así'], ['Uno', 'Siempre así'], ['Zuluaga', 'su luaga'], ['Ecopetrol', 'Siempre así']]);
  });

  it('fields hold at most 100 characters; blanks keep "Agregar" disabled', async () => {
    const o = await openDictionary();
    await o.page.getByLabel('Se escribe').fill('   ');
    expect(await o.page.getByRole('button', { name: 'Agregar', exact: true }).isDisabled()).toBe(true);
    await o.page.getByLabel('Se escribe').pressSequentially('a'.repeat(105), { delay: 0 });
    expect((await o.page.getByLabel('Se escribe').inputValue()).length).toBe(100);
    expect(await o.page.getByLabel('Cuando el sistema entiende (opcional)').getAttribute('maxlength')).toBe('100');
  });
});

describe('import', () => {
  async function choose(o: OpenedPage, bytes: Buffer) {
    await o.page.locator('input[type="file"]').setInputFiles({ name: 'lista.txt', mimeType: 'text/plain', buffer: bytes });
  }
  const file = '\ufeff# Mis palabras\nZuluaga\nsu luaga\tZuluaga\r\nece;ECG\n\na;b\tc\n';

  it('sends the file text whole, saves the entries in front and reports their count', async () => {
    const o = await openDictionary();
    await expect.poll(() => rows(o)).toHaveLength(2);
    await choose(o, Buffer.from(file, 'utf8'));
    await o.waitForCall('parse_dictionary');
    expect(await argsOf(o, 'parse_dictionary')).toEqual([{ text: file }]);
    const parsed = [{ spoken: '', written: 'Zuluaga' }, { spoken: 'su luaga', written: 'Zuluaga' }, { spoken: 'ece', written: 'ECG' }, { spoken: 'a;b', written: 'c' }];
    await o.release('parse_dictionary', { value: parsed });
    await o.waitForCall('save_dictionary');
    expect(await argsOf(o, 'save_dictionary')).toEqual([{ entries: [...parsed, ...stored] }]);
    await o.release('save_dictionary', { value: [...parsed, stored[1]] });
    await expect.poll(() => message(o)).toEqual(['ok', 'Se importaron 4 entradas.']);
    expect(await o.page.locator('input[type="file"]').inputValue()).toBe('');
  });

  it('the count is what the file gave, before the store limit', async () => {
    const o = await openDictionary();
    await expect.poll(() => rows(o)).toHaveLength(2);
    const lines = Array.from({ length: 2500 }, (_, i) => `palabra${i}`);
    await choose(o, Buffer.from(lines.join('\n')));
    await o.waitForCall('parse_dictionary');
    const parsed = lines.slice(0, 2000).map((w) => ({ spoken: '', written: w }));
    await o.release('parse_dictionary', { value: parsed });
    await o.waitForCall('save_dictionary');
    expect(((await argsOf(o, 'save_dictionary'))[0] as { entries: unknown[] }).entries).toHaveLength(2002);
    await o.release('save_dictionary', { value: parsed });
    await expect.poll(() => message(o)).toEqual(['ok', 'Se importaron 2000 entradas.']);
    expect(await heading(o)).toBe('Mis palabras (2000)');
  });

  it('refuses a file that is not UTF-8 and one without words; the same file can be chosen again', async () => {
    const o = await openDictionary({ parse_dictionary: { value: [] } });
    await expect.poll(() => rows(o)).toHaveLength(2);
    await choose(o, Buffer.from([0x61, 0x63, 0x63, 0x69, 0xf3, 0x6e, 0x0a])); // "acción" in Latin-1
    await expect.poll(() => message(o)).toEqual(['error', 'El archivo no está en UTF-8. Guárdelo como texto UTF-8 y vuelva a importarlo.']);
    expect(await argsOf(o, 'parse_dictionary')).toEqual([]);
    await choose(o, Buffer.from('# solo comentarios\n\n'));
    await expect.poll(() => message(o)).toEqual(['error', 'El archivo no tiene palabras que se puedan importar.']);
    await choose(o, Buffer.from('# solo comentarios\n\n'));
    await waitForCalls(o, 'parse_dictionary', 2);
    expect(await argsOf(o, 'save_dictionary')).toEqual([]);
  });
});

describe('export', () => {
  it('downloads dictionary_text behind a byte-order mark', async () => {
    const text = '# Diccionario personal: una palabra por línea, o «se dice<TAB>se escribe».\nsu luaga\tZuluaga\nEcopetrol\n';
    const o = await openDictionary({ dictionary_text: { value: text } });
    await expect.poll(() => rows(o)).toHaveLength(2);
    const [download] = await Promise.all([o.page.waitForEvent('download'), o.page.getByRole('button', { name: 'Exportar lista' }).click()]);
    expect(download.suggestedFilename()).toBe('diccionario-personal.txt');
    const bytes = Buffer.concat(await (await download.createReadStream()).toArray());
    expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    expect(bytes.subarray(3).toString('utf8')).toBe(text);
    expect(await argsOf(o, 'dictionary_text')).toEqual([{ entries: stored }]);
    await expect.poll(() => message(o)).toEqual(['ok', 'Se exportó a la carpeta Descargas.']);
  });
});

describe('last dictation', () => {
  it('none, then the text of each dictation that ends, with clickable words', async () => {
    const o = await openDictionary({ last_dictation: { defer: true } });
    await o.page.getByRole('button', { name: 'Mostrar el último dictado' }).click();
    await o.release('last_dictation', { value: null });
    await o.page.getByText('Todavía no hay un dictado en esta sesión.').waitFor();
    await o.emit('dictation', { kind: 'stopped', typedChars: 30, termsToReview: 0 });
    await o.emit('dictation', { kind: 'stopped', typedChars: 31, termsToReview: 0 });
    await waitForCalls(o, 'last_dictation', 3);
    await o.release('last_dictation', { value: 'La señora ¿Cómo? — dijo...' }, true);
    await o.release('last_dictation', { value: 'anterior' });
    const paragraph = o.page.locator('p.last-dictation');
    await expect.poll(() => paragraph.textContent()).toBe('La señora ¿Cómo? — dijo...');
    expect(await paragraph.locator('button.word').allTextContents()).toEqual(['La', 'señora', '¿Cómo?', 'dijo...']);
    await o.page.getByRole('button', { name: '¿Cómo?' }).click();
    expect(await o.page.getByLabel('Cuando el sistema entiende (opcional)').inputValue()).toBe('cómo');
    const written = o.page.getByLabel('Se escribe');
    expect(await written.inputValue()).toBe('Cómo');
    await expect.poll(() => written.evaluate((e) => document.activeElement === e && (e as HTMLInputElement).selectionStart === 0 && (e as HTMLInputElement).selectionEnd === 4)).toBe(true);
    await o.page.getByRole('button', { name: 'Ocultar' }).click();
    await o.emit('dictation', { kind: 'stopped', typedChars: 3, termsToReview: 0 });
    await o.page.waitForTimeout(100);
    expect(await argsOf(o, 'last_dictation')).toHaveLength(3);
    await o.page.getByRole('button', { name: 'Mostrar el último dictado' }).waitFor();
  });
});
