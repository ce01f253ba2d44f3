import { describe, expect, it } from 'vitest';
import type { OpenedPage } from './harness';
import { argsOf, sectionSuite, waitForCalls } from './screens';

const suite = sectionSuite();
// 00:30 on 5 March in Bogotá is still 4 March there? No: 05:30 UTC is 00:30 in Bogotá.
const options = { timezoneId: 'America/Bogota', fixedTime: '2025-03-05T04:30:00Z' };

function openCertificate(commands = {}) {
  return suite.open('Constancia de IA', commands, options);
}
const field = (o: OpenedPage) => o.page.getByLabel('Texto de la constancia');
const lines = async (o: OpenedPage) => (await field(o).inputValue()).split('\n');
const message = (o: OpenedPage) =>
  o.page.locator('main p.message').evaluateAll((p) => p.map((e) => [e.getAttribute('data-tone'), e.textContent]));

describe('certificate', () => {
  it('the text carries the date in Bogotá, the model and the local correction', async () => {
    const o = await openCertificate();
    await expect.poll(async () => (await lines(o))[2]).toBe('Herramienta: Norquill, versión 0.1.2, aplicación de dictado por voz.');
    const text = await lines(o);
    expect(text).toHaveLength(12);
    expect(text[0]).toBe('CONSTANCIA DE USO DE INTELIGENCIA ARTIFICIAL');
    expect(text[3]).toBe('Modelo: transcripción automática del habla GPT-4o Transcribe (OpenAI).');
    expect(text[4]).toBe('Proveedor de la herramienta: Talmora S.A.S. (Norquill). Proveedor del modelo: OpenAI.');
    expect(text[5]).toBe('Fecha de uso: 4 de marzo de 2025.');
    await o.emit('dictation', { kind: 'engineReady', name: 'Motor X', ms: 3 });
    await o.emit('spelling', 'ready');
    await expect.poll(async () => (await lines(o))[3]).toBe(
      'Modelo: transcripción automática del habla Motor X y corrección ortográfica local (LanguageTool, software libre).',
    );
  });

  it('an edited text stays until it is restored', async () => {
    const o = await openCertificate();
    const restore = o.page.getByRole('button', { name: 'Restaurar texto original' });
    expect(await restore.isDisabled()).toBe(true);
    await field(o).fill('Mi constancia.');
    await o.emit('spelling', 'ready');
    await o.page.waitForTimeout(100);
    expect(await field(o).inputValue()).toBe('Mi constancia.');
    await restore.click();
    await expect.poll(async () => (await lines(o))[3]).toMatch(/corrección ortográfica local/);
    await field(o).fill('   ');
    expect(await o.page.getByRole('button', { name: 'Escribir en el documento' }).isDisabled()).toBe(true);
  });

  it('arms and disarms the text and follows the controller reports', async () => {
    const o = await openCertificate();
    await field(o).fill('Constancia.');
    await o.page.getByRole('button', { name: 'Escribir en el documento' }).click();
    await o.waitForCall('arm_text');
    expect(await argsOf(o, 'arm_text')).toEqual([{ text: 'Constancia.' }]);
    expect(await message(o)).toEqual([]); // nothing until the controller confirms
    const steps: [object, [string | null, string][]][] = [
      [{ kind: 'textArmed', armed: true, constancia: true }, [[null, 'Haga clic en su documento, donde quiere la constancia, y oprima Ctrl + Windows. No hace falta hablar.']]],
      [{ kind: 'textRefused', reason: 'focusOnApp', constancia: false }, [[null, 'Haga clic en su documento, donde quiere la constancia, y oprima Ctrl + Windows. No hace falta hablar.']]],
      [{ kind: 'textWritten', constancia: true }, [['ok', 'La constancia se escribió en su documento.']]],
      [{ kind: 'textRefused', reason: 'focusOnApp', constancia: true }, [['error', 'No se escribió: el cursor estaba en esta ventana. Oprima de nuevo «Escribir en el documento», haga clic en su documento y luego oprima las teclas.']]],
      [{ kind: 'textRefused', reason: 'elevated', constancia: true }, [['error', 'No se pudo escribir en ese programa. Pruebe de nuevo o copie el texto manualmente.']]],
      [{ kind: 'textArmed', armed: true, constancia: true }, [[null, 'Haga clic en su documento, donde quiere la constancia, y oprima Ctrl + Windows. No hace falta hablar.']]],
    ];
    for (const [payload, expected] of steps) {
      await o.emit('dictation', payload);
      await expect.poll(() => message(o)).toEqual(expected);
    }
    await o.page.getByRole('button', { name: 'Cancelar' }).click();
    await waitForCalls(o, 'arm_text', 2);
    expect((await argsOf(o, 'arm_text'))[1]).toEqual({ text: null });
    await o.emit('dictation', { kind: 'textArmed', armed: false, constancia: true });
    await expect.poll(() => message(o)).toEqual([]);
    await o.page.getByRole('button', { name: 'Escribir en el documento' }).waitFor();
  });

  it('leaving the screen disarms the certificate', async () => {
    const o = await openCertificate();
    await o.page.getByRole('button', { name: 'Escribir en el documento' }).click();
    await o.waitForCall('arm_text');
    await o.page.locator('nav').getByRole('button', { name: 'Privacidad' }).click();
    await waitForCalls(o, 'arm_text', 2);
    expect((await argsOf(o, 'arm_text'))[1]).toEqual({ text: null });
  });
});
