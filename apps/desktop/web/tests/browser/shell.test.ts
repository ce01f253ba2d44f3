import { describe, expect, it } from 'vitest';
import { browserSuite, type OpenedPage } from './harness';
import { commandCalls, firstStartCommands, mainCommands, settings, texts } from './fixtures';

const suite = browserSuite();

const eight = ['Inicio', 'Grabaciones', 'Diccionario', 'Plantillas', 'Comandos de voz', 'Constancia de IA', 'Ajustes', 'Privacidad'];

const current = (o: OpenedPage) => texts(o, 'nav.nav button[aria-current="page"]');
const heading = (o: OpenedPage) => o.page.locator('main.main h1').textContent();
const click = (o: OpenedPage, label: string) =>
  o.page.locator('nav.nav button', { hasText: label }).click();

describe('main window shell', () => {
  it.each([
    [false, eight],
    [true, [...eight.slice(0, 7), 'Done su voz', 'Privacidad']],
  ])('with voiceDonation %s the sidebar lists its sections in order', async (voiceDonation, labels) => {
    const o = await suite.open({ commands: mainCommands({ get_settings: { value: { ...settings, voiceDonation } } }) });
    await o.page.waitForSelector('aside.sidebar');
    expect(await texts(o, 'nav.nav[aria-label="Secciones"] button')).toEqual(labels);
    expect(await current(o)).toEqual(['Inicio']);
    expect(await heading(o)).toBe('Inicio');
    expect(await o.page.locator('.brand').textContent()).toBe('Norquill');
    expect(await o.page.locator('.brand img.brand-mark').getAttribute('alt')).toBe('');
    expect(await o.page.locator('.version').textContent()).toBe('Versión 0.1.2');
    expect(await o.page.locator('.welcome').count()).toBe(0);
    // The logo is drawn (a data address inside the policy), 26 px square.
    const size = await o.page.locator('.brand img').evaluate((img: HTMLImageElement) =>
      img.decode().then(() => [img.naturalWidth > 0, img.getBoundingClientRect().width]),
    );
    expect(size).toEqual([true, 26]);
  });

  it('stays empty until the settings answer, even when app_info answered first', async () => {
    const o = await suite.open({ commands: mainCommands({ get_settings: { defer: true } }) });
    await o.waitForCall('get_settings');
    await o.page.waitForTimeout(100);
    expect(await o.page.locator('#root').innerHTML()).toBe('');
    const calls = (await commandCalls(o)).map((c) => c.command);
    expect(calls.slice(0, 2)).toEqual(['app_info', 'get_settings']);
    await o.release('get_settings', { value: settings });
    await o.page.waitForSelector('aside.sidebar');
  });

  it('an app_info answer after the settings fills in the brand and version only', async () => {
    const o = await suite.open({ commands: mainCommands({ app_info: { defer: true } }) });
    await o.page.waitForSelector('aside.sidebar');
    expect(await o.page.locator('.brand').textContent()).toBe('');
    expect(await o.page.locator('.version').textContent()).toBe('Versión ');
    await o.page.locator('button', { hasText: 'Probar dictado' }).click();
    await o.release('app_info', { value: { name: 'Norquill', version: '0.1.2' } });
    await o.page.locator('.version', { hasText: 'Versión 0.1.2' }).waitFor();
    expect(await o.page.locator('.brand').textContent()).toBe('Norquill');
    expect(await o.page.locator('textarea[aria-label="Recuadro de prueba"]').count()).toBe(1);
  });

  it.each([
    ['get_settings fails', { get_settings: { error: 'No se pudo leer.' } }],
    ['app_info fails', { app_info: { error: 'Falló.' } }],
  ])('%s: the application shows without a message', async (_name, overrides) => {
    const o = await suite.open({ commands: mainCommands(overrides) });
    await o.page.waitForSelector('aside.sidebar');
    expect(await texts(o, 'nav.nav button')).toEqual(eight);
    expect(await o.page.locator('.message').count()).toBe(0);
  });

  it('a section starts afresh on each visit; its own button changes nothing', async () => {
    const o = await suite.open({ commands: mainCommands() });
    await o.page.waitForSelector('aside.sidebar');
    await o.waitForCall('engine_status');
    await o.emit('dictation', { kind: 'noVoice' });
    await o.page.locator('section[role="alert"]', { hasText: 'Aviso' }).waitFor();
    await o.page.locator('button', { hasText: 'Probar dictado' }).click();
    await click(o, 'Inicio');
    expect(await o.page.locator('section[role="alert"]').count()).toBe(1);
    expect(await o.page.locator('textarea').count()).toBe(1);

    const homeCalls = (await commandCalls(o)).filter((c) => c.command === 'engine_status').length;
    await click(o, 'Ajustes');
    expect(await current(o)).toEqual(['Ajustes']);
    expect(await heading(o)).toBe('Ajustes');
    await click(o, 'Inicio');
    expect(await heading(o)).toBe('Inicio');
    expect(await o.page.locator('section[role="alert"]').count()).toBe(0);
    expect(await o.page.locator('textarea').count()).toBe(0);
    await o.page.locator('button', { hasText: 'Probar dictado' }).waitFor();
    await o.page.waitForFunction(
      (n) =>
        (window as unknown as { __TEST_BRIDGE__: { calls(): { command: string }[] } }).__TEST_BRIDGE__
          .calls()
          .filter((c) => c.command === 'engine_status').length > n,
      homeCalls,
    );
    // The screens leave their listeners behind them: home keeps its five (dictation twice,
    // update, spelling and the grammar server's download).
    const calls = await o.calls();
    const listens = calls.filter((c) => c.command === 'plugin:event|listen').length;
    const unlistens = calls.filter((c) => c.command === 'plugin:event|unlisten').length;
    expect(listens - unlistens).toBe(5);
  });

  it.each(['Ajustes', 'Comandos de voz'])('the screen of %s shows its own heading', async (label) => {
    const o = await suite.open({ commands: mainCommands() });
    await o.page.waitForSelector('aside.sidebar');
    await click(o, label);
    expect(await heading(o)).toBe(label);
    expect(await o.page.locator('main.main').count()).toBe(1);
  });
});

describe('first start', () => {
  it('shows the wizard without sidebar; finishing it shows home', async () => {
    const o = await suite.open({ commands: firstStartCommands });
    await o.page.waitForSelector('.welcome');
    expect(await o.page.locator('aside').count()).toBe(0);
    const forward = o.page.locator('.welcome-foot .btn-primary');
    for (let i = 0; i < 4; i++) {
      await o.page.locator('.welcome-foot .hint', { hasText: `Paso ${i + 1} de 5` }).waitFor();
      await forward.click();
    }
    await o.page.locator('.welcome-foot .hint', { hasText: 'Paso 5 de 5' }).waitFor();
    await forward.click();
    await o.page.waitForSelector('aside.sidebar');
    expect(await o.page.locator('.welcome').count()).toBe(0);
    expect(await current(o)).toEqual(['Inicio']);
    expect(await heading(o)).toBe('Inicio');
    expect((await commandCalls(o)).filter((c) => c.command === 'get_settings')).toHaveLength(1);
  });
});
