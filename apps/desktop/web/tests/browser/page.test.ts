import { describe, expect, it } from 'vitest';
import { browserSuite, type OpenedPage, type PageOptions } from './harness';

const settings = { advancedSpelling: false, specialty: 'medicina', onboarded: true, voiceDonation: false, voiceWithdrawAccounts: [] };
const mainCommands: PageOptions['commands'] = {
  get_settings: { value: settings },
  app_info: { value: { name: 'Norquill', version: '0.1.2' } },
  engine_status: { value: { kind: 'engineLoading' } },
  spelling_state: { value: 'off' },
  dictation_paused: { value: false },
};

const suite = browserSuite();

const open = (options: PageOptions) => suite.open(options);

// The home screen's second spelling line and its engine line follow those trackers.
const accentLine = (o: OpenedPage) =>
  o.page.locator('section.card', { hasText: 'Ortografía' }).locator('.status').nth(1);
const engineLine = (o: OpenedPage) =>
  o.page.locator('section.card', { hasText: 'Motor de voz' }).locator('.status');

describe('page start', () => {
  it.each([
    ['main', 'main', null],
    ['bubble', 'bubble', 'true'],
    ['review', 'review', 'true'],
    ['ajustes', 'main', null],
    ['Bubble', 'main', null],
    [null, 'main', null],
  ] as const)('label %s mounts the %s view', async (label, view, floating) => {
    const o = await open({ label, commands: mainCommands });
    await o.page.waitForSelector(`[data-view="${view}"]`, { state: 'attached' });
    expect(await o.page.locator('[data-view]').count()).toBe(1);
    expect(await o.page.locator('html').getAttribute('data-floating')).toBe(floating);
    expect(await o.page.title()).toBe('Norquill');
  });
});

describe('trackers', () => {
  it('an event sent after the snapshot was read wins over the snapshot reply', async () => {
    const o = await open({ commands: { ...mainCommands, spelling_state: { defer: true } } });
    await o.waitForCall('spelling_state');
    const calls = await o.calls();
    const listenAt = calls.findIndex((c) => c.command === 'plugin:event|listen' && (c.args as { event: string }).event === 'spelling');
    const snapshotAt = calls.findIndex((c) => c.command === 'spelling_state');
    expect(listenAt).toBeGreaterThanOrEqual(0);
    expect(snapshotAt).toBeGreaterThan(listenAt); // subscribe, then snapshot
    await o.release('spelling_state', { value: 'starting' });
    await o.emit('spelling', 'ready');
    await o.page.waitForFunction(() => document.body.textContent?.includes('Tildes por contexto activas'));
    await o.page.waitForTimeout(100);
    expect(await accentLine(o).textContent()).toBe(' Tildes por contexto activas');
  });

  it('a snapshot reply that arrives after an older event wins', async () => {
    const o = await open({ commands: { ...mainCommands, spelling_state: { defer: true } } });
    await o.waitForCall('spelling_state');
    await o.emit('spelling', 'starting');
    await accentLine(o).filter({ hasText: 'iniciando' }).waitFor();
    await o.release('spelling_state', { value: 'ready' });
    await accentLine(o).filter({ hasText: 'Tildes por contexto activas' }).waitFor();
  });

  it('the engine status follows engine events and ignores the others', async () => {
    const o = await open({ commands: mainCommands });
    await o.waitForCall('engine_status');
    expect(await engineLine(o).textContent()).toBe(' Preparando…');
    await o.emit('dictation', { kind: 'engineReady', name: 'GPT-4o Transcribe (OpenAI)', ms: 20 });
    await o.emit('dictation', { kind: 'listening', device: 'm' });
    await engineLine(o).filter({ hasText: 'Listo: GPT-4o Transcribe (OpenAI)' }).waitFor();
  });
});

describe('outside text is shown as text', () => {
  const attack = '<img src=x onerror="window.__pwned=1">dolor <b>torácico</b>';

  it('in the bubble', async () => {
    const o = await open({ label: 'bubble', commands: mainCommands });
    await o.waitForCall('dictation_paused');
    await o.emit('dictation', { kind: 'listening', device: '<script>x</script>' });
    await o.emit('dictation', { kind: 'provisional', text: attack });
    const line = o.page.locator('.bubble-text');
    await o.page.waitForFunction(() => document.querySelector('.bubble-text')?.textContent !== '');
    expect(await line.textContent()).toBe(attack);
    expect(await o.page.locator('img, b, script:not([src])').count()).toBe(0);
    expect(await o.page.evaluate(() => (window as unknown as { __pwned?: number }).__pwned)).toBeUndefined();
    // The request for "x" would have gone out had the markup been parsed.
    expect(o.requests.some((r) => r.endsWith('/x'))).toBe(false);
  });

  it('in the review overlay', async () => {
    const o = await open({ label: 'review' });
    await o.waitForCall('plugin:event|listen');
    const term = Array.from(attack).length;
    await o.emit('review', {
      text: `${attack} ${attack}`,
      items: [{ kind: 'medicamento', text: attack, confusable: [attack], startChar: term + 1, endChar: 2 * term + 1, boxes: [] }],
    });
    await o.page.waitForSelector('.review-text');
    // The term's kind follows it, for screen readers.
    expect(await o.page.locator('.review-text').textContent()).toBe(`${attack} ${attack} (Medicamento)`);
    expect(await o.page.locator('.review-term').textContent()).toBe(`${attack} (Medicamento)`);
    expect(await o.page.locator('.review-warn strong').textContent()).toBe(attack);
    expect(await o.page.locator('img').count()).toBe(0);
  });
});

describe('style', () => {
  const tokens = async (o: OpenedPage) =>
    o.page.evaluate(() => {
      const root = getComputedStyle(document.documentElement);
      const body = getComputedStyle(document.body);
      const read = (name: string) => root.getPropertyValue(name).trim();
      return {
        bg: read('--bg'), text: read('--text'), primary: read('--primary'), live: read('--live'),
        danger: read('--danger'), sidebarText2: read('--sidebar-text-2'), space: read('--space'),
        bodyBackground: body.backgroundColor, bodyColor: body.color, scheme: root.colorScheme,
        font: body.fontFamily,
      };
    });

  it('light and dark values of the main tokens', async () => {
    const light = await open({ commands: mainCommands, colorScheme: 'light' });
    await light.page.waitForSelector('[data-view="main"]');
    expect(await tokens(light)).toEqual({
      bg: '#f5f7fa', text: '#0e1a2b', primary: '#1b4b8f', live: '#0f7a70', danger: '#b3261e',
      sidebarText2: '#b9c6d8', space: '8px', bodyBackground: 'rgb(245, 247, 250)',
      bodyColor: 'rgb(14, 26, 43)', scheme: 'light', font: '"IBM Plex Sans", system-ui, sans-serif',
    });
    const dark = await open({ commands: mainCommands, colorScheme: 'dark' });
    await dark.page.waitForSelector('[data-view="main"]');
    expect(await tokens(dark)).toEqual({
      bg: '#0a1424', text: '#e8edf4', primary: '#6e9bf2', live: '#2bb3a3', danger: '#f2b8b5',
      sidebarText2: '#b9c6d8', space: '8px', bodyBackground: 'rgb(10, 20, 36)',
      bodyColor: 'rgb(232, 237, 244)', scheme: 'dark', font: '"IBM Plex Sans", system-ui, sans-serif',
    });
  });

  it.each(['light', 'dark'] as const)('the floating windows paint no background (%s)', async (colorScheme) => {
    const o = await open({ label: 'bubble', commands: mainCommands, colorScheme });
    await o.page.waitForSelector('.bubble');
    const backgrounds = await o.page.evaluate(() =>
      [document.documentElement, document.body, document.getElementById('root')!].map(
        (e) => getComputedStyle(e).backgroundColor,
      ),
    );
    expect(backgrounds).toEqual(['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)']);
  });

  it('fonts load only from the page origin', async () => {
    const o = await open({ commands: mainCommands });
    await o.page.waitForSelector('h1');
    await o.page.evaluate(() => document.fonts.ready);
    const loaded = await o.page.evaluate(() =>
      [...document.fonts].filter((f) => f.status === 'loaded').map((f) => `${f.family} ${f.weight}`),
    );
    expect(loaded).toContain('IBM Plex Sans 600');
    expect(loaded).toContain('IBM Plex Sans 400');
    const fonts = o.requests.filter((r) => /\.woff2?$/.test(r));
    expect(fonts.length).toBeGreaterThan(0);
    expect(fonts.every((r) => r.endsWith('.woff2'))).toBe(true); // WOFF2 before WOFF
    for (const r of o.requests) expect(new URL(r).origin).toBe(suite.origin());
  });
});
