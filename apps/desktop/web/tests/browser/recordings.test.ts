import { describe, expect, it } from 'vitest';
import type { OpenedPage } from './harness';
import { argsOf, sectionSuite, waitForCalls } from './screens';

const suite = sectionSuite();
const idle = { kind: 'idle' };
const ready = { kind: 'ready', file: 'audiencia.final.mp3', seconds: 4320, words: 10432, speakers: 2, stopped: null, done: 4320, folder: '/home/ana' };

function openRecordings(commands = {}) {
  return suite.open('Grabaciones', {
    recording_status: { value: [idle, idle] },
    long_status: { value: null },
    recording_text: { value: '[00:00:01] Hablante 1: Buenos días.' },
    start_recording: { value: null },
    cancel_recording: { value: null },
    start_summary: { value: null },
    cancel_summary: { value: null },
    cancel_long: { value: null },
    write_recording: { value: null },
    save_recording: { value: null },
    ...commands,
  });
}

async function snapshotRead(o: OpenedPage) {
  await o.waitForCall('long_status');
  await o.page.waitForFunction(() => true);
}

/** The cards under the choice card, as text, one entry per card. */
function cards(o: OpenedPage): Promise<string[]> {
  return o.page.$$eval('main section.card', (s) => s.slice(1).map((c) => `${c.getAttribute('role') ?? ''}|${c.textContent}`));
}

describe('recording states', () => {
  it.each([
    ['preparing', { kind: 'preparing', step: 'Abriendo la grabación' }, ['|2. TranscribiendoAbriendo la grabación…'], true],
    [
      'transcribing with length and estimate',
      { kind: 'transcribing', file: 'a.mp3', done: 720, total: 3900, eta: 2400, waiting: false },
      ['|2. Transcribiendo «a.mp3»12 min de 1 h 05 min (18 %) · faltan unos 40 minPuede seguir dictando: la transcripción espera mientras usted dicta y continúa sola.Cancelar'],
      true,
    ],
    [
      'transcribing paused, length unknown',
      { kind: 'transcribing', file: 'a.mp3', done: 29, total: null, eta: null, waiting: true },
      ['|2. Transcribiendo «a.mp3»menos de 1 minEn pausa mientras usted dicta; continúa sola al terminar.Cancelar'],
      true,
    ],
    ['failed', { kind: 'failed', reason: 'Este formato de archivo no se puede leer.' }, ['|No se pudo transcribirEste formato de archivo no se puede leer.'], false],
    ['cancelled', { kind: 'cancelled' }, ['|Transcripción cancelada.'], false],
    ['idle', idle, [], false],
  ])('%s', async (_name, state, expected, busy) => {
    const o = await openRecordings();
    await snapshotRead(o);
    await o.emit('grabacion', state);
    await o.page.waitForFunction((n) => document.querySelectorAll('main section.card').length === n + 1, expected.length);
    expect(await cards(o)).toEqual(expected);
    expect(await o.page.getByRole('button', { name: 'Elegir grabación…' }).isDisabled()).toBe(busy);
    expect(await o.page.getByRole('checkbox', { name: /Identificar quién habla/ }).isDisabled()).toBe(busy);
    const bar = o.page.locator('.level span');
    if ((state as { total?: number | null }).total) expect(await bar.evaluate((e) => (e as HTMLElement).style.width)).toMatch(/^18\.46\d*%$/);
    else expect(await bar.count()).toBe(0);
  });

  it('a ready transcript shows its line, names, stop reason and preview', async () => {
    const o = await openRecordings();
    await snapshotRead(o);
    await o.emit('grabacion', { ...ready, stopped: 'Se perdió la conexión a internet: se transcribió hasta 01:00:00. Revise su conexión y vuelva a transcribir la grabación.' });
    const lead = o.page.locator('main section.card').nth(1).locator('p.lead');
    await expect.poll(() => lead.textContent()).toBe('«audiencia.final.mp3»: 1 h 12 min de grabación, 10.432 palabras, 2 personas.');
    expect(await o.page.locator('main section.card').nth(1).locator('p.message[role="alert"]').textContent()).toMatch(/^Se perdió la conexión/);
    expect(await o.page.getByPlaceholder('Nombre o cargo (opcional)').count()).toBe(2);
    await expect.poll(() => o.page.getByLabel('Vista previa de la transcripción').textContent()).toBe('[00:00:01] Hablante 1: Buenos días.');
    expect(await argsOf(o, 'recording_text')).toEqual([{ which: 'transcripcion', names: ['', ''], times: true }]);
    await o.page.locator('.options input').first().fill('Juez');
    await o.page.getByRole('checkbox', { name: /Hora de cada párrafo/ }).uncheck();
    await waitForCalls(o, 'recording_text', 3);
    expect((await argsOf(o, 'recording_text')).at(-1)).toEqual({ which: 'transcripcion', names: ['Juez', ''], times: false });
    // Names stay by position when the next transcript is ready.
    await o.emit('grabacion', { ...ready, speakers: 3 });
    await expect.poll(() => o.page.locator('.options input').evaluateAll((i) => i.map((e) => (e as HTMLInputElement).value))).toEqual(['Juez', '', '']);
  });

  it('a failed or cancelled job still offers the earlier transcript it kept', async () => {
    const o = await openRecordings();
    await snapshotRead(o);
    await o.emit('grabacion', ready);
    await o.page.locator('.options input').first().fill('Juez');
    for (const state of [
      { kind: 'failed', reason: 'Los modelos para identificar a quién habla no se pudieron descargar.', kept: ready },
      { kind: 'cancelled', kept: ready },
    ]) {
      await o.emit('grabacion', state);
      await expect.poll(() => o.page.getByText('La transcripción anterior, «audiencia.final.mp3», sigue abajo.').count()).toBe(1);
      expect(await o.page.getByRole('heading', { name: '2. Transcripción lista' }).count()).toBe(1);
      expect(await o.page.getByRole('button', { name: 'Escribir en el documento' }).count()).toBe(1);
      expect(await o.page.getByRole('heading', { name: '4. Resumen' }).count()).toBe(1);
      expect(await o.page.locator('.options input').first().inputValue()).toBe('Juez');
    }
    await o.emit('grabacion', { kind: 'failed', reason: 'El archivo no tiene audio.', kept: null });
    await expect.poll(() => o.page.getByRole('heading', { name: '2. Transcripción lista' }).count()).toBe(0);
  });

  it('speaker models that could not be downloaded say why, and "Reintentar" asks again', async () => {
    const o = await openRecordings({ retry_components: { value: null } });
    await snapshotRead(o);
    await o.emit('componentes', ['hablantes', { kind: 'downloading', done: 1048576, total: 1048576 * 4 }]);
    await o.page.getByText('Descargando los modelos de voces: 1 de 4 MB (25 %)').waitFor();
    const reason = 'El servidor de Norquill respondió con el error 500 al pedir la lista de descargas. Se reintenta solo.';
    await o.emit('componentes', ['hablantes', { kind: 'failed', reason, retryAt: null }]);
    const alert = o.page.locator('main section.card').first().locator('p.message[role="alert"]');
    await expect.poll(() => alert.textContent()).toBe(`No se pudo descargar los modelos de voces: ${reason}`);
    expect(await o.page.getByText(/Descargando los modelos/).count()).toBe(0);
    await o.page.getByRole('button', { name: 'Reintentar' }).click();
    await o.waitForCall('retry_components');
    // Without speaker identification the models do not matter.
    await o.page.getByRole('checkbox', { name: /Identificar quién habla/ }).uncheck();
    await expect.poll(() => o.page.getByRole('button', { name: 'Reintentar' }).count()).toBe(0);
  });

  it('the snapshot reply overwrites an event that came before it', async () => {
    const o = await openRecordings({ recording_status: { defer: true } });
    await o.waitForCall('recording_status');
    await o.emit('grabacion', { kind: 'cancelled' });
    const cardsOf = o.page.locator('main section.card');
    await cardsOf.getByText('Transcripción cancelada.').waitFor();
    await o.release('recording_status', { value: [{ kind: 'failed', reason: 'El archivo no tiene audio.' }, idle] });
    await cardsOf.getByText('El archivo no tiene audio.').waitFor();
    expect(await cardsOf.getByText('Transcripción cancelada.').count()).toBe(0);
  });

  it('cancel asks native code and waits for its state', async () => {
    const o = await openRecordings();
    await snapshotRead(o);
    await o.emit('grabacion', { kind: 'transcribing', file: 'a.mp3', done: 1, total: 10, eta: null, waiting: false });
    await o.page.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await o.waitForCall('cancel_recording');
    expect(await o.page.locator('main section.card').getByText(/Transcribiendo «a.mp3»/).count()).toBe(1);
  });
});

describe('starting a transcription', () => {
  it.each([
    ['identify on, count unknown', async () => {}, { speakers: true, count: null }],
    ['identify on, 3 people', async (o: OpenedPage) => o.page.getByLabel('¿Cuántas personas hablan?').selectOption('3'), { speakers: true, count: 3 }],
    ['identify off after choosing 3', async (o: OpenedPage) => {
      await o.page.getByLabel('¿Cuántas personas hablan?').selectOption('3');
      await o.page.getByRole('checkbox', { name: /Identificar quién habla/ }).uncheck();
    }, { speakers: false, count: null }],
  ])('from the dialog: %s', async (_name, choose, expected) => {
    const o = await openRecordings({ 'plugin:dialog|open': { value: '/home/ana/audiencia.mp3' } });
    await snapshotRead(o);
    await choose(o);
    await o.page.getByRole('button', { name: 'Elegir grabación…' }).click();
    await o.waitForCall('start_recording');
    expect(await argsOf(o, 'plugin:dialog|open')).toEqual([{
      options: {
        title: 'Elegir la grabación',
        multiple: false,
        filters: [{ name: 'Grabaciones de audio o video', extensions: ['mp3', 'm4a', 'mp4', 'wav', 'ogg', 'flac', 'aac', 'mkv', 'aiff', 'aif', 'caf', 'm4v', 'mov'] }],
      },
    }]);
    expect(await argsOf(o, 'start_recording')).toEqual([{ path: '/home/ana/audiencia.mp3', ...expected, precise: false }]);
  });

  it('a cancelled dialog starts nothing; a refusal is shown', async () => {
    const o = await openRecordings({ 'plugin:dialog|open': { value: null }, start_recording: { error: 'Ya hay una grabación en proceso.' } });
    await snapshotRead(o);
    await o.page.getByRole('button', { name: 'Elegir grabación…' }).click();
    await o.waitForCall('plugin:dialog|open');
    await o.page.waitForTimeout(100);
    expect(await argsOf(o, 'start_recording')).toEqual([]);
    await o.emit('file-drop', { kind: 'drop', paths: ['/tmp/b.wav'] });
    await o.page.getByRole('alert').getByText('Ya hay una grabación en proceso.').waitFor();
  });

  it('dropped files: the first path goes to native code, whatever its type', async () => {
    const o = await openRecordings();
    await snapshotRead(o);
    await o.page.getByLabel('¿Cuántas personas hablan?').selectOption('2');
    await o.emit('file-drop', { kind: 'enter', paths: ['/tmp/x.mp3'] });
    await o.emit('file-drop', { kind: 'drop', paths: ['/tmp/notas.docx'] });
    await o.emit('file-drop', { kind: 'drop', paths: ['/tmp/uno.mp3', '/tmp/dos.wav'] });
    await o.emit('file-drop', { kind: 'drop', paths: [] });
    await waitForCalls(o, 'start_recording', 2);
    await o.page.waitForTimeout(100);
    expect(await argsOf(o, 'start_recording')).toEqual([
      { path: '/tmp/notas.docx', speakers: true, count: 2, precise: false },
      { path: '/tmp/uno.mp3', speakers: true, count: 2, precise: false },
    ]);
  });

  it('a file dropped on the page itself is neither opened nor read', async () => {
    const o = await openRecordings();
    await snapshotRead(o);
    const url = o.page.url();
    const prevented = await o.page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File(['secreto'], 'audiencia.mp3', { type: 'audio/mpeg' }));
      const target = document.querySelector('main')!;
      const over = new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true });
      const drop = new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true });
      target.dispatchEvent(over);
      target.dispatchEvent(drop);
      return [over.defaultPrevented, drop.defaultPrevented];
    });
    expect(prevented).toEqual([true, true]);
    await o.page.waitForTimeout(100);
    expect(o.page.url()).toBe(url);
    expect(await argsOf(o, 'start_recording')).toEqual([]);
  });
});

describe('preview', () => {
  it('only the reply to the newest request is shown', async () => {
    const o = await openRecordings({ recording_text: { defer: true } });
    await snapshotRead(o);
    await o.emit('grabacion', ready);
    await o.waitForCall('recording_text');
    await o.page.getByRole('checkbox', { name: /Hora de cada párrafo/ }).uncheck();
    await waitForCalls(o, 'recording_text', 2);
    await o.release('recording_text', { value: 'sin horas' }, true);
    const preview = o.page.getByLabel('Vista previa de la transcripción');
    await expect.poll(() => preview.textContent()).toBe('sin horas');
    await o.release('recording_text', { value: '[00:00:00] con horas' });
    await o.page.waitForTimeout(100);
    expect(await preview.textContent()).toBe('sin horas');
  });

  it('cuts a long preview to 4,000 characters and "…"', async () => {
    const o = await openRecordings({ recording_text: { value: 'ab'.repeat(2500) } });
    await snapshotRead(o);
    await o.emit('grabacion', ready);
    const preview = o.page.getByLabel('Vista previa de la transcripción');
    await expect.poll(() => preview.textContent()).toBe(`${'ab'.repeat(2000)}…`);
  });
});

describe('using the transcript', () => {
  it('save and type send the chosen names and time option', async () => {
    const o = await openRecordings({ 'plugin:dialog|save': { value: '/home/ana/audiencia.final - transcripción.txt' } });
    await snapshotRead(o);
    await o.emit('grabacion', ready);
    await o.page.locator('.options input').nth(1).fill('Fiscal');
    await o.page.getByRole('checkbox', { name: /Hora de cada párrafo/ }).uncheck();
    await o.page.getByRole('button', { name: 'Guardar como archivo…' }).click();
    await o.page.getByText('Guardado en /home/ana/audiencia.final - transcripción.txt').waitFor();
    expect(await argsOf(o, 'plugin:dialog|save')).toEqual([{
      options: { title: 'Guardar la transcripción', defaultPath: '/home/ana/audiencia.final - transcripción.txt', filters: [{ name: 'Texto', extensions: ['txt'] }] },
    }]);
    expect(await argsOf(o, 'save_recording')).toEqual([
      { path: '/home/ana/audiencia.final - transcripción.txt', which: 'transcripcion', names: ['', 'Fiscal'], times: false },
    ]);
    await o.page.getByRole('button', { name: 'Escribir en el documento' }).click();
    await o.waitForCall('write_recording');
    expect(await argsOf(o, 'write_recording')).toEqual([{ which: 'transcripcion', names: ['', 'Fiscal'], times: false }]);
    expect(await o.page.getByText(/^Guardado en/).count()).toBe(0); // typing clears the saved line
  });

  it('a failed save or write shows its text in the choice card', async () => {
    const o = await openRecordings({
      'plugin:dialog|save': { value: '/root/x.txt' },
      save_recording: { error: 'No se pudo guardar: Permiso denegado' },
    });
    await snapshotRead(o);
    await o.emit('grabacion', ready);
    await o.page.getByRole('button', { name: 'Guardar como archivo…' }).click();
    const error = o.page.locator('main section.card').first().locator('p.message[data-tone="error"][role="alert"]');
    await expect.poll(() => error.textContent()).toBe('No se pudo guardar: Permiso denegado');
  });
});

describe('long-text writing status', () => {
  it.each([
    [{ kind: 'longArmed', armed: true, written: 0, total: 0 }, 'status', null, /^Haga clic en su documento, donde quiere el texto, y oprima Ctrl \+ Windows\. Para detener la escritura, haga clic en otra ventana\. Mientras el texto espera, Ctrl \+ Windows lo escribe en vez de dictar\.$/, true, false],
    [{ kind: 'longProgress', written: 1200, total: 4500 }, 'status', null, /^Escribiendo: 1\.200 de 4\.500 palabras \(26 %\)\. No use el teclado ni el ratón hasta que termine\.$/, true, true],
    [{ kind: 'longProgress', written: 0, total: 0 }, 'status', null, /\(0 %\)/, true, true],
    [{ kind: 'longPaused', written: 3, total: 9, reason: 'focusOnApp' }, 'alert', 'error', /^No se escribió: el cursor estaba en esta ventana\. Haga clic en su documento y oprima Ctrl \+ Windows\.$/, true, false],
    [{ kind: 'longPaused', written: 3, total: 12000, reason: 'focusChanged' }, 'alert', 'error', /^Se detuvo en la palabra 3 de 12\.000 porque cambió la ventana\..*cancele la escritura\.$/, true, false],
    [{ kind: 'longPaused', written: 3, total: 12000, reason: 'keysRefused' }, 'alert', 'error', /^Se detuvo en la palabra 3 de 12\.000 porque el sistema no aceptó las teclas\..*cancele la escritura\.$/, true, false],
    [{ kind: 'longDone', total: 12345 }, 'status', 'ok', /^Listo: se escribieron las 12\.345 palabras\.$/, false, false],
  ])('%j', async (payload, role, tone, text, cancel, writeDisabled) => {
    const o = await openRecordings();
    await snapshotRead(o);
    await o.emit('grabacion', ready);
    await o.emit('dictation', payload);
    const use = o.page.locator('main section.card').nth(2);
    const message = use.locator('p.message').first();
    await expect.poll(() => message.textContent()).toMatch(text);
    expect(await message.getAttribute('role')).toBe(role);
    expect(await message.getAttribute('data-tone')).toBe(tone);
    expect(await use.getByRole('button', { name: 'Cancelar la escritura' }).count()).toBe(cancel ? 1 : 0);
    expect(await use.getByRole('button', { name: 'Escribir en el documento' }).isDisabled()).toBe(writeDisabled);
    if (cancel) {
      await use.getByRole('button', { name: 'Cancelar la escritura' }).click();
      await o.waitForCall('cancel_long');
      await o.emit('dictation', { kind: 'longArmed', armed: false, written: 0, total: 0 });
      await expect.poll(() => use.locator('p.message').count()).toBe(0);
    }
  });

  it('starts from long_status and ignores other dictation kinds', async () => {
    const o = await openRecordings({
      recording_status: { value: [ready, idle] },
      long_status: { value: { kind: 'longPaused', written: 2, total: 5, reason: 'focusOnApp' } },
    });
    const use = o.page.locator('main section.card').nth(2);
    await use.getByText(/^No se escribió/).waitFor();
    await o.emit('dictation', { kind: 'listening', device: 'm' });
    await o.page.waitForTimeout(100);
    expect(await use.getByText(/^No se escribió/).count()).toBe(1);
  });
});

describe('summary card', () => {
  async function withSummary(commands = {}) {
    const o = await openRecordings({ recording_status: { value: [ready, idle] }, ...commands });
    await o.page.locator('[data-summary]').waitFor();
    return o;
  }
  const card = (o: OpenedPage) => o.page.locator('[data-summary]');
  const after = (o: OpenedPage) => card(o).evaluate((c) => [...c.children].slice(2).map((e) => `${e.tagName}:${e.textContent}`));

  it.each([
    [idle, ['BUTTON:Resumir']],
    [{ kind: 'failed', reason: 'El modelo de resumen tardó demasiado en iniciar.' }, ['BUTTON:Resumir', 'P:El modelo de resumen tardó demasiado en iniciar.']],
    [{ kind: 'downloading' }, ['P:Descargando el modelo de resumen…']],
    [{ kind: 'starting' }, ['P:Iniciando el modelo de resumen…', 'BUTTON:Cancelar el resumen']],
    [{ kind: 'working', step: 'Leyendo la transcripción', done: 1, total: 5 }, ['P:Leyendo la transcripción: parte 2 de 5', 'BUTTON:Cancelar el resumen']],
    [{ kind: 'working', step: 'Leyendo la transcripción', done: 5, total: 5 }, ['P:Leyendo la transcripción: parte 5 de 5', 'BUTTON:Cancelar el resumen']],
    [{ kind: 'working', step: 'Escribiendo lo esencial', done: 0, total: 1 }, ['P:Escribiendo lo esencial…', 'BUTTON:Cancelar el resumen']],
    [{ kind: 'ready', unsupported: [] }, ['PRE:Resumen de la audiencia.', 'DIV:Escribir el resumen en el documentoGuardar el resumen…Resumir de nuevo']],
    [{ kind: 'ready', unsupported: ['12 de marzo', '40 mg'] }, [
      'P:Revise estos datos del resumen: no aparecen así en la transcripción: 12 de marzo, 40 mg.',
      'PRE:Resumen de la audiencia.',
      'DIV:Escribir el resumen en el documentoGuardar el resumen…Resumir de nuevo',
    ]],
  ])('%j', async (state, expected) => {
    const o = await withSummary({ recording_text: { value: 'Resumen de la audiencia.' } });
    await o.emit('resumen', state);
    await expect.poll(() => after(o)).toEqual(expected);
    if (state.kind === 'ready') {
      expect((await argsOf(o, 'recording_text')).filter((a) => (a as { which: string }).which === 'resumen')).toEqual([{ which: 'resumen', names: [], times: false }]);
    }
  });

  it('shows the model download with its size while the component downloads', async () => {
    const o = await withSummary();
    await o.emit('componentes', ['resumen', { kind: 'downloading', done: 1048576 * 700, total: 1048576 * 2800 }]);
    await o.emit('resumen', { kind: 'downloading' });
    await expect.poll(() => card(o).locator('p.lead').textContent()).toBe('Descargando el modelo de resumen: 700 de 2800 MB (25 %)');
  });

  it('asks for the summary with the names, cancels it, shows a refusal above', async () => {
    const o = await withSummary({ start_summary: { error: 'Espere a que termine el proceso en curso.' } });
    await o.page.locator('.options input').first().fill('Juez');
    await card(o).getByRole('button', { name: 'Resumir' }).click();
    await o.page.locator('main section.card').first().getByText('Espere a que termine el proceso en curso.').waitFor();
    expect(await argsOf(o, 'start_summary')).toEqual([{ names: ['Juez', ''] }]);
    await o.emit('resumen', { kind: 'starting' });
    expect(await o.page.getByRole('button', { name: 'Elegir grabación…' }).isDisabled()).toBe(true);
    await card(o).getByRole('button', { name: 'Cancelar el resumen' }).click();
    await o.waitForCall('cancel_summary');
    await o.emit('resumen', idle);
    await card(o).getByRole('button', { name: 'Resumir' }).waitFor();
  });

  it('types and saves the summary', async () => {
    const o = await withSummary({ 'plugin:dialog|save': { value: '/tmp/r.txt' }, recording_text: { value: 'R' } });
    await o.emit('resumen', { kind: 'ready', unsupported: [] });
    await card(o).getByRole('button', { name: 'Guardar el resumen…' }).click();
    await o.page.getByText('Guardado en /tmp/r.txt').waitFor();
    expect((await argsOf(o, 'plugin:dialog|save'))[0]).toMatchObject({ options: { title: 'Guardar el resumen', defaultPath: '/home/ana/audiencia.final - resumen.txt' } });
    expect(await argsOf(o, 'save_recording')).toEqual([{ path: '/tmp/r.txt', which: 'resumen', names: ['', ''], times: true }]);
    await card(o).getByRole('button', { name: 'Escribir el resumen en el documento' }).click();
    await o.waitForCall('write_recording');
    expect(await argsOf(o, 'write_recording')).toEqual([{ which: 'resumen', names: ['', ''], times: true }]);
  });
});
