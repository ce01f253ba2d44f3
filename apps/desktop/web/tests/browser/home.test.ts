import { describe, expect, it } from 'vitest';
import { browserSuite, type OpenedPage } from './harness';
import { commandCalls, mainCommands, texts } from './fixtures';

const suite = browserSuite();

async function openHome(overrides = {}): Promise<OpenedPage> {
  const o = await suite.open({ commands: mainCommands(overrides) });
  await o.waitForCall('spelling_state');
  return o;
}

/** Each status line of the three top cards as "dot text". */
async function lines(o: OpenedPage): Promise<string[]> {
  return o.page.locator('.cards .status').evaluateAll((all) =>
    all.map((e) => `${e.querySelector('.dot')?.getAttribute('data-state')}${e.textContent}`),
  );
}

async function until(o: OpenedPage, expected: string[]) {
  await o.page
    .waitForFunction(
      (want) =>
        JSON.stringify(
          [...document.querySelectorAll('.cards .status')].map(
            (e) => `${e.querySelector('.dot')?.getAttribute('data-state')}${e.textContent}`,
          ),
        ) === JSON.stringify(want),
      expected,
      { timeout: 5000 },
    )
    .catch(() => {});
  expect(await lines(o)).toEqual(expected);
}

const cardTitles = (o: OpenedPage) => texts(o, 'main.main > section.card > h2');

describe('home status lines', () => {
  it('follow the microphone, engine and spelling states', async () => {
    const o = await openHome();
    const es = 'ok Diccionario es-CO activo';
    await until(o, ['pending Se verifica al dictar', 'pending Preparando…', es, 'pending Tildes por contexto: apagado']);
    const steps: [string, unknown, string[]][] = [
      ['dictation', { kind: 'listening', device: 'Micrófono USB' }, ['ok Micrófono USB', 'pending Preparando…']],
      ['dictation', { kind: 'listening', device: '' }, ['ok Listo', 'pending Preparando…']],
      ['dictation', { kind: 'engineDownloading' }, ['ok Listo', 'pending Preparando…']],
      ['dictation', { kind: 'engineReady', name: 'GPT-4o Transcribe (OpenAI)', ms: 5 }, ['ok Listo', 'ok Listo: GPT-4o Transcribe (OpenAI)']],
      ['dictation', { kind: 'permissionNeeded' }, ['ok Listo', 'error Falta un permiso']],
      ['dictation', { kind: 'engineFailed', reason: 'hotkey: secreto interno' }, ['ok Listo', 'error No disponible']],
      ['dictation', { kind: 'microphoneFailed', reason: 'no microphone found' }, ['error No se pudo abrir', 'error No disponible']],
    ];
    for (const [event, payload, expected] of steps) {
      await o.emit(event, payload);
      await until(o, [...expected, es, 'pending Tildes por contexto: apagado']);
    }
    const accents: [string, string][] = [
      ['downloading', 'pending Tildes por contexto: descargando…'],
      ['starting', 'pending Tildes por contexto: iniciando…'],
      ['ready', 'ok Tildes por contexto activas'],
      ['unavailable', 'error Tildes por contexto: no disponible'],
      ['off', 'pending Tildes por contexto: apagado'],
    ];
    for (const [state, line] of accents) {
      await o.emit('spelling', state);
      await until(o, ['error No se pudo abrir', 'error No disponible', es, line]);
    }
    // While it waits for the grammar server, the line follows that download.
    await o.emit('spelling', 'downloading');
    const grammar: [unknown, string][] = [
      [{ kind: 'downloading', done: 0, total: 157286400 }, 'pending Tildes por contexto: descargando 0 de 150 MB (0 %)'],
      [{ kind: 'failed', reason: 'Sin conexión.', retryAt: null }, 'error Tildes por contexto: no se pudo descargar'],
    ];
    for (const [status, line] of grammar) {
      await o.emit('componentes', ['languagetool', status]);
      await until(o, ['error No se pudo abrir', 'error No disponible', es, line]);
    }
    await o.emit('spelling', 'off');
    // The failure's reason stays out; the paragraph names the tray and the support address.
    const body = await o.page.locator('body').textContent();
    expect(body).not.toContain('secreto interno');
    expect(body).not.toContain('no microphone found');
    expect(await o.page.locator('section.card', { hasText: 'Motor de voz' }).locator('p.lead').textContent()).toBe(
      'No se pudo preparar el atajo de dictado. Cierre Norquill (ícono de la bandeja del sistema › Salir) y vuelva a abrirlo; si sigue igual, escriba a soporte@norquill.example.',
    );
  });

  it('microphoneLost after a good start: the error line, the settings button and the notice', async () => {
    const o = await openHome();
    await o.emit('dictation', { kind: 'listening', device: 'Micrófono USB' });
    await o.emit('dictation', { kind: 'microphoneLost' });
    await o.page.locator('section[role="alert"]').waitFor();
    expect((await lines(o))[0]).toBe('error No se pudo abrir');
    expect(await o.page.locator('section[role="alert"] p.lead').textContent()).toBe(
      'Se desconectó el micrófono. Se transcribe lo que alcanzó a grabarse.',
    );
    await o.page.locator('button', { hasText: 'Abrir la configuración del micrófono' }).click();
    await o.waitForCall('open_microphone_settings');
    // Payloads that are not notices leave it; the next dictation's start clears it.
    for (const payload of [{ kind: 'stopped' }, { kind: 'level', value: 0.2 }, { kind: 'transcribing' }, { kind: 'provisional', text: 'hola' }]) {
      await o.emit('dictation', payload);
    }
    await o.page.waitForTimeout(100);
    expect(await o.page.locator('section[role="alert"]').count()).toBe(1);
    await o.emit('dictation', { kind: 'listening', device: 'Micrófono USB' });
    await o.page.locator('section[role="alert"]').waitFor({ state: 'detached' });
  });

  it('a failed status command leaves the start values without a message', async () => {
    const failing = { error: 'Falló.' };
    const o = await openHome({ dictation_paused: failing, engine_status: failing, update_state: failing, spelling_state: failing });
    await until(o, ['pending Se verifica al dictar', 'pending Preparando…', 'ok Diccionario es-CO activo', 'pending Tildes por contexto: apagado']);
    expect(await cardTitles(o)).toEqual(['Atajo de dictado']);
    expect(await o.page.locator('.message').count()).toBe(0);
  });
});

describe('home update card', () => {
  const card = (o: OpenedPage) => o.page.locator('section.card[role="status"]', { hasText: 'Actualización' });
  const bar = (o: OpenedPage) => card(o).locator('.level[aria-hidden="true"] span');

  it('shows each update status, the bar capped at 100 %, and installs from its buttons', async () => {
    const o = await openHome({ update_state: { value: { kind: 'available', version: '0.2.0', notes: 'Notas secretas de la versión' } }, install_update: { error: 'No hay una actualización pendiente.' } });
    await card(o).waitFor();
    expect(await card(o).locator('.row.spread p.lead').textContent()).toBe('Hay una versión nueva de Norquill: 0.2.0.');
    expect(await o.page.locator('body').textContent()).not.toContain('Notas secretas');
    await card(o).locator('button.btn.btn-primary', { hasText: 'Actualizar ahora' }).click();
    await o.waitForCall('install_update');

    const downloads: [number, number, string, string][] = [
      [0, 0, 'Descargando la actualización: 0 de 0 MB (0 %)', '0%'],
      [1048576, 4194304, 'Descargando la actualización: 1 de 4 MB (25 %)', '25%'],
      [5242880, 4194304, 'Descargando la actualización: 5 de 4 MB (125 %)', '100%'],
    ];
    for (const [done, total, text, width] of downloads) {
      await o.emit('update', { kind: 'downloading', done, total });
      await card(o).locator('p.lead', { hasText: text }).waitFor();
      expect(await bar(o).evaluate((s: HTMLElement) => s.style.width)).toBe(width);
    }
    await o.emit('update', { kind: 'installing' });
    await card(o).locator('p.lead', { hasText: 'Instalando: Norquill se cerrará y se abrirá solo.' }).waitFor();

    const reason = 'No se pudo instalar la actualización (<b>disco lleno</b>). Puede intentarlo de nuevo.';
    await o.emit('update', { kind: 'failed', reason });
    const message = card(o).locator('p.message[data-tone="error"][role="alert"]');
    await message.waitFor();
    expect(await message.textContent()).toBe(reason);
    await card(o).locator('button', { hasText: 'Intentar de nuevo' }).click();
    await o.page.waitForFunction(
      () =>
        (window as unknown as { __TEST_BRIDGE__: { calls(): { command: string }[] } }).__TEST_BRIDGE__
          .calls()
          .filter((c) => c.command === 'install_update').length === 2,
    );
    await o.emit('update', { kind: 'upToDate' });
    await card(o).waitFor({ state: 'detached' });
    expect(await o.page.locator('.message').count()).toBe(0);
  });
});

describe('home cards', () => {
  it('keeps its order: update, pause, notice, shortcut, then the test card', async () => {
    const o = await openHome({ dictation_paused: { value: true }, update_state: { value: { kind: 'installing' } } });
    await o.page.locator('section.card', { hasText: 'Atajo en pausa' }).waitFor();
    expect(await cardTitles(o)).toEqual(['Actualización', 'Atajo en pausa', 'Atajo de dictado']);
    expect(await o.page.locator('section.card[role="status"]', { hasText: 'Atajo en pausa' }).locator('p.lead').textContent()).toBe(
      'Reactívelo desde el ícono de Norquill en la bandeja del sistema del panel.',
    );
    await o.emit('dictation', { kind: 'busy' });
    await o.page.locator('section[role="alert"]').waitFor();
    expect(await cardTitles(o)).toEqual(['Actualización', 'Atajo en pausa', 'Aviso', 'Atajo de dictado']);
    expect(await texts(o, 'h2')).toEqual(['Micrófono', 'Motor de voz', 'Ortografía', 'Actualización', 'Atajo en pausa', 'Aviso', 'Atajo de dictado']);

    await o.emit('dictation', { kind: 'paused', paused: false });
    await o.page.locator('section.card', { hasText: 'Atajo en pausa' }).waitFor({ state: 'detached' });
    await o.emit('dictation', { kind: 'paused', paused: true });
    await o.page.locator('section.card', { hasText: 'Atajo en pausa' }).waitFor();
  });

  it('opens the dictation test card, which offers to clear only text that is not blank', async () => {
    const o = await openHome();
    const shortcut = o.page.locator('section.card', { hasText: 'Atajo de dictado' });
    expect(await shortcut.locator('.row.spread .shortcut').textContent()).toBe('Ctrl + Windows');
    expect(await texts(o, '.shortcut kbd')).toEqual(['Ctrl', 'Windows']);
    await shortcut.locator('button.btn', { hasText: 'Probar dictado' }).click();
    expect(await o.page.locator('button', { hasText: 'Probar dictado' }).count()).toBe(0);
    const testCard = o.page.locator('main.main > div.card').last();
    expect(await testCard.locator('h2').textContent()).toBe('Prueba de dictado');
    expect(await testCard.locator('ol.list li').allTextContents()).toEqual([
      'Haga clic dentro del recuadro.',
      'Mantenga presionadas Ctrl + Windows y diga: «Paciente de cuarenta y cinco años con presión arterial de ciento veinte sobre ochenta punto».',
      'Suelte las teclas.',
    ]);
    expect(await testCard.locator('p.hint').textContent()).toBe('Debería verse así: Paciente de 45 años con presión arterial de 120/80 mmHg.');
    const box = testCard.locator('textarea.field[aria-label="Recuadro de prueba"]');
    expect(await box.getAttribute('placeholder')).toBe('Aquí aparecerá lo que dicte, ya corregido.');
    const clear = testCard.locator('button.btn.btn-quiet', { hasText: 'Borrar y probar otra vez' });
    await box.fill(' \n\t ');
    expect(await clear.count()).toBe(0);
    await box.fill('Paciente de 45 años');
    await clear.click();
    expect(await box.inputValue()).toBe('');
    expect(await clear.count()).toBe(0);
    // The card invokes nothing.
    expect((await commandCalls(o)).map((c) => c.command).sort()).toEqual(
      ['app_info', 'components_progress', 'dictation_paused', 'engine_status', 'get_settings', 'spelling_state', 'update_state'],
    );
  });
});
