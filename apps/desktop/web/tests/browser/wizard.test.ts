import { describe, expect, it } from 'vitest';
import type { Answer, OpenedPage } from './harness';
import { browserSuite } from './harness';
import { commandCalls, mainCommands, settings, texts } from './fixtures';

const suite = browserSuite();
const ready = { kind: 'engineReady', name: 'GPT-4o Transcribe (OpenAI)', ms: 9 };

async function openWizard(overrides: Record<string, Answer> = {}): Promise<OpenedPage> {
  const o = await suite.open({
    commands: mainCommands({
      get_settings: { value: { ...settings, onboarded: false, specialty: 'derecho' } },
      engine_status: { value: ready },
      set_specialty: { value: null },
      finish_onboarding: { value: null },
      test_microphone: { value: null },
      open_microphone_settings: { value: null },
      ...overrides,
    }),
  });
  await o.page.waitForSelector('.welcome');
  return o;
}

const back = (o: OpenedPage) => o.page.locator('.welcome-foot button.btn.btn-quiet');
const forward = (o: OpenedPage) => o.page.locator('.welcome-foot button.btn.btn-primary');

async function shown(o: OpenedPage) {
  return o.page.evaluate(() => {
    const bar = document.querySelector('.progress')!;
    return {
      h1: document.querySelector('.welcome-body h1')?.textContent,
      counter: document.querySelector('.welcome-foot .hint')?.textContent,
      valuenow: bar.getAttribute('aria-valuenow'),
      valuetext: bar.getAttribute('aria-valuetext'),
      states: [...document.querySelectorAll('.progress-step')].map((s) => s.getAttribute('data-state')).join(' '),
      back: (document.querySelector('.welcome-foot .btn-quiet') as HTMLButtonElement).disabled,
      forward: document.querySelector('.welcome-foot .btn-primary')?.textContent,
    };
  });
}

async function atStep(o: OpenedPage, n: number) {
  await o.page.locator('.welcome-foot .hint', { hasText: `Paso ${n} de 5` }).waitFor();
}

describe('welcome wizard', () => {
  it('walks every step forward and back with its header, counter and buttons', async () => {
    const o = await openWizard();
    expect(await o.page.locator('.welcome-head .brand-dark').textContent()).toBe('Norquill');
    expect(await o.page.locator('.brand-dark img.brand-mark-dark').getAttribute('alt')).toBe('');
    expect(await o.page.locator('.progress').getAttribute('aria-label')).toBe('Pasos de la bienvenida');
    expect(await texts(o, '.progress-label')).toEqual(['Idioma', 'Micrófono', 'Motor de voz', 'Especialidad', 'Prueba']);
    const expected = [
      { h1: 'Bienvenido', counter: 'Paso 1 de 5', valuenow: '1', valuetext: 'Paso 1 de 5: Idioma', states: 'current todo todo todo todo', back: true, forward: 'Continuar' },
      { h1: 'Micrófono', counter: 'Paso 2 de 5', valuenow: '2', valuetext: 'Paso 2 de 5: Micrófono', states: 'done current todo todo todo', back: false, forward: 'Omitir por ahora' },
      { h1: 'Motor de voz', counter: 'Paso 3 de 5', valuenow: '3', valuetext: 'Paso 3 de 5: Motor de voz', states: 'done done current todo todo', back: false, forward: 'Continuar' },
      { h1: 'Especialidad', counter: 'Paso 4 de 5', valuenow: '4', valuetext: 'Paso 4 de 5: Especialidad', states: 'done done done current todo', back: false, forward: 'Continuar' },
      { h1: 'Pruebe su primer dictado', counter: 'Paso 5 de 5', valuenow: '5', valuetext: 'Paso 5 de 5: Prueba', states: 'done done done done current', back: false, forward: 'Empezar a usar' },
    ];
    for (let i = 0; i < 5; i++) {
      await atStep(o, i + 1);
      expect(await shown(o)).toEqual(expected[i]);
      if (i < 4) await forward(o).click();
    }
    for (let i = 4; i > 0; i--) {
      await back(o).click();
      await atStep(o, i);
      expect(await shown(o)).toEqual(expected[i - 1]);
    }
    expect(await o.page.locator('.welcome-body p.lead').textContent()).toBe(
      'Norquill escribe lo que usted dicta, ya corregido, en cualquier programa. Su voz se transcribe con OpenAI, el servicio que menos se equivocó en nuestras pruebas, y no se guarda en ninguna parte.',
    );
    const language = o.page.locator('.welcome-body .card input[type="radio"]');
    expect(await language.isChecked()).toBe(true);
    // Going back invokes nothing; only the way forward over the specialty did.
    expect((await commandCalls(o)).map((c) => c.command)).toEqual(['app_info', 'get_settings', 'engine_status', 'set_specialty']);
  });

  it('the microphone step follows a scripted test: heard, not heard, failed', async () => {
    const o = await openWizard({ open_microphone_settings: { error: 'Falló.' } });
    await forward(o).click();
    await atStep(o, 2);
    const status = o.page.locator('.welcome-body .row.spread .status');
    const testButton = o.page.locator('.welcome-body .row.spread button');
    const messages = () => o.page.locator('.welcome-body p.message').evaluateAll((all) =>
      all.map((p) => `${p.getAttribute('data-tone')}/${p.getAttribute('role')}: ${p.textContent}`));
    const bar = o.page.locator('.welcome-body .level[aria-hidden="true"] span');
    expect(await status.textContent()).toBe('Micrófono predeterminado de Linux');

    const startTest = async () => {
      await testButton.click();
      await testButton.filter({ hasText: 'Escuchando…' }).waitFor();
      expect(await testButton.isDisabled()).toBe(true);
      expect(await forward(o).textContent()).toBe('Omitir por ahora');
      expect(await messages()).toEqual([]); // a new test clears the earlier result
    };
    const runTest = async (events: unknown[]) => {
      await startTest();
      for (const e of events) await o.emit('mic-test', e);
      await testButton.filter({ hasText: 'Probar micrófono' }).waitFor();
    };

    await startTest();
    await o.emit('mic-test', { kind: 'device', name: 'Micrófono USB' });
    await o.emit('mic-test', { kind: 'level', value: 0.075 });
    await status.filter({ hasText: 'Micrófono USB' }).waitFor();
    // meterPercent(0.075) = 50
    await o.page.waitForFunction(() => (document.querySelector('.welcome-body .level span') as HTMLElement).style.width === '50%');
    await o.emit('mic-test', { kind: 'done', peak: 0.0101 });
    await testButton.filter({ hasText: 'Probar micrófono' }).waitFor();
    expect(await messages()).toEqual(['ok/status: Su micrófono funciona.']);
    expect(await forward(o).textContent()).toBe('Continuar');
    expect(await bar.evaluate((s: HTMLElement) => s.style.width)).toBe('0%');

    await runTest([{ kind: 'device', name: 'Micrófono USB' }, { kind: 'done', peak: 0.01 }]);
    expect(await messages()).toEqual([
      'error/alert: No se escuchó su voz. Revise que el micrófono esté conectado y no esté silenciado, y pruebe otra vez.',
    ]);
    expect(await forward(o).textContent()).toBe('Omitir por ahora');

    await runTest([{ kind: 'failed', reason: 'no microphone found' }]);
    expect(await messages()).toEqual([
      'error/null: El sistema no dejó abrir el micrófono. Revise en la configuración de sonido del escritorio que el micrófono esté activo y vuelva a probar.',
    ]);
    expect(await o.page.locator('body').textContent()).not.toContain('no microphone found');
    await o.page.locator('.welcome-body button', { hasText: 'Abrir la configuración del micrófono' }).click();
    await o.waitForCall('open_microphone_settings');

    // A test started here keeps reporting on other steps; its result shows on return.
    await startTest();
    await forward(o).click();
    await atStep(o, 3);
    await o.emit('mic-test', { kind: 'done', peak: 0.3 });
    await back(o).click();
    await atStep(o, 2);
    expect(await messages()).toEqual(['ok/status: Su micrófono funciona.']);
    expect(await forward(o).textContent()).toBe('Continuar');
  });

  it('a rejected test_microphone counts as failed', async () => {
    const o = await openWizard({ test_microphone: { error: 'no microphone found' } });
    await forward(o).click();
    await o.page.locator('.welcome-body button', { hasText: 'Probar micrófono' }).click();
    await o.page.locator('.welcome-body button', { hasText: 'Abrir la configuración del micrófono' }).waitFor();
    expect(await o.page.locator('.welcome-body p.message[data-tone="error"]').count()).toBe(1);
  });
});

describe('welcome wizard engine step', () => {
  async function toEngineStep(o: OpenedPage) {
    await forward(o).click();
    await atStep(o, 2);
    await forward(o).click();
    await atStep(o, 3);
  }
  const line = (o: OpenedPage) =>
    o.page.locator('.welcome-body .card .status').evaluate((e) => `${e.querySelector('.dot')?.getAttribute('data-state')}${e.textContent}`);

  it('holds the user only while the engine loads', async () => {
    const o = await openWizard({ engine_status: { value: { kind: 'engineLoading' } } });
    await o.waitForCall('engine_status');
    await toEngineStep(o);
    expect(await forward(o).isDisabled()).toBe(true);
    expect(await o.page.locator('.welcome-body p.lead').textContent()).toBe(
      'Mientras sostiene el atajo, Norquill graba. Al soltarlo, el audio viaja cifrado a OpenAI a través del servidor de Norquill, se transcribe y el texto aparece en un momento donde está el cursor. Necesita internet.',
    );
    const table: [unknown, boolean, string][] = [
      [{ kind: 'engineLoading' }, true, 'pending Preparando…'],
      [{ kind: 'engineDownloading' }, false, 'pending Preparando…'],
      [{ kind: 'engineLoading' }, true, 'pending Preparando…'],
      [{ kind: 'permissionNeeded' }, false, 'error Falta un permiso'],
      [{ kind: 'engineFailed', reason: 'hotkey: detalle interno' }, false, 'error No se pudo preparar el atajo'],
      [ready, false, 'ok Listo: GPT-4o Transcribe (OpenAI)'],
    ];
    for (const [payload, disabled, text] of table) {
      await o.emit('dictation', payload);
      await o.page.waitForFunction(
        (d) => (document.querySelector('.welcome-foot .btn-primary') as HTMLButtonElement).disabled === d,
        disabled,
      );
      expect(await line(o)).toBe(text);
      if ((payload as { kind: string }).kind === 'engineFailed') {
        expect(await o.page.locator('.welcome-body p.message[data-tone="error"]').textContent()).toBe(
          'No se pudo preparar el atajo de dictado. Cierre Norquill (ícono de la bandeja del sistema › Salir) y vuelva a abrirlo; si sigue igual, escriba a soporte@norquill.example.',
        );
        expect(await o.page.locator('body').textContent()).not.toContain('detalle interno');
      }
      if ((payload as { kind: string }).kind === 'permissionNeeded') {
        expect(await o.page.locator('.welcome-body button', { hasText: 'Abrir Accesibilidad' }).count()).toBe(1);
      }
    }
  });

  // engineReady is stored before it is sent: a snapshot read after the event says ready,
  // and one read before it is answered before the event arrives.
  it.each([
    ['the event arrives before a snapshot read after it', ['event', 'engineReady']],
    ['a snapshot read before the event arrives first', ['engineLoading', 'event']],
  ] as const)('never sticks on the engine step: %s', async (_name, order) => {
    const o = await openWizard({ engine_status: { defer: true } });
    await o.waitForCall('engine_status');
    const calls = await o.calls();
    const listenAt = calls.findIndex((c) => c.command === 'plugin:event|listen' && (c.args as { event: string }).event === 'dictation');
    expect(listenAt).toBeGreaterThanOrEqual(0);
    expect(calls.findIndex((c) => c.command === 'engine_status')).toBeGreaterThan(listenAt);
    for (const step of order) {
      if (step === 'event') await o.emit('dictation', ready);
      else await o.release('engine_status', { value: step === 'engineReady' ? ready : { kind: 'engineLoading' } });
    }
    await toEngineStep(o);
    await o.page.waitForTimeout(100);
    expect(await forward(o).isDisabled()).toBe(false);
    expect(await line(o)).toBe('ok Listo: GPT-4o Transcribe (OpenAI)');
  });
});

describe('welcome wizard specialty and finish', () => {
  async function toSpecialty(o: OpenedPage) {
    for (let i = 1; i <= 3; i++) {
      await atStep(o, i);
      await forward(o).click();
    }
    await atStep(o, 4);
  }
  const radio = (o: OpenedPage, value: string) => o.page.locator(`.welcome-body input[name="specialty"][value="${value}"]`);

  it('starts at medicina, stays on a rejected set_specialty and sends each pass forward', async () => {
    const o = await openWizard({ set_specialty: { defer: true } });
    await toSpecialty(o);
    expect(await o.page.locator('.welcome-body fieldset.card.options legend.sr-only').textContent()).toBe('Especialidad');
    expect(await radio(o, 'medicina').isChecked()).toBe(true); // the stored "derecho" is not read
    await radio(o, 'derecho').check();
    expect((await commandCalls(o)).some((c) => c.command === 'set_specialty')).toBe(false);

    await forward(o).click();
    await o.waitForCall('set_specialty');
    await o.release('set_specialty', { error: 'Falló la escritura.' });
    await o.page.waitForTimeout(100);
    await atStep(o, 4);
    expect(await o.page.locator('.message').count()).toBe(0);

    await forward(o).click();
    await o.page.waitForFunction(
      () => (window as unknown as { __TEST_BRIDGE__: { calls(): { command: string }[] } }).__TEST_BRIDGE__.calls().filter((c) => c.command === 'set_specialty').length === 2,
    );
    await o.release('set_specialty', { value: null });
    await atStep(o, 5);
    await o.page.locator('textarea').fill('Paciente');
    await back(o).click();
    await atStep(o, 4);
    expect(await radio(o, 'derecho').isChecked()).toBe(true); // the wizard's last choice
    await forward(o).click();
    await o.release('set_specialty', { value: null });
    await atStep(o, 5);
    expect(await o.page.locator('textarea').inputValue()).toBe(''); // a fresh test card
    const sent = (await commandCalls(o)).filter((c) => c.command === 'set_specialty').map((c) => c.args);
    expect(sent).toEqual([{ specialty: 'derecho' }, { specialty: 'derecho' }, { specialty: 'derecho' }]);
  });

  it('moves from the step the button was pressed on, not the one shown at the reply', async () => {
    const o = await openWizard({ set_specialty: { defer: true } });
    await toSpecialty(o);
    await forward(o).click();
    await o.waitForCall('set_specialty');
    await back(o).click();
    await atStep(o, 3);
    await o.release('set_specialty', { value: null });
    await atStep(o, 5);
  });

  it('finishes only when finish_onboarding succeeds', async () => {
    const o = await openWizard({ finish_onboarding: { defer: true } });
    await toSpecialty(o);
    await forward(o).click();
    await atStep(o, 5);
    await forward(o).click();
    await o.waitForCall('finish_onboarding');
    await o.release('finish_onboarding', { error: 'No se pudo.' });
    await o.page.waitForTimeout(100);
    expect(await o.page.locator('.welcome').count()).toBe(1);
    expect(await o.page.locator('.message').count()).toBe(0);
    await forward(o).click();
    await o.page.waitForFunction(
      () => (window as unknown as { __TEST_BRIDGE__: { calls(): { command: string }[] } }).__TEST_BRIDGE__.calls().filter((c) => c.command === 'finish_onboarding').length === 2,
    );
    await o.release('finish_onboarding', { value: null });
    await o.page.waitForSelector('aside.sidebar');
  });

  it('before app_info answers the name is left out', async () => {
    const o = await openWizard({ app_info: { defer: true } });
    expect(await o.page.locator('.welcome-head .brand-dark').textContent()).toBe('');
    expect(await o.page.locator('.welcome-body p.lead').textContent()).toMatch(/^ escribe lo que usted dicta/);
    await o.release('app_info', { value: { name: 'Norquill', version: '0.1.2' } });
    await o.page.locator('.welcome-head .brand-dark', { hasText: 'Norquill' }).waitFor();
  });
});
