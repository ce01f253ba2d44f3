import { describe, expect, it } from 'vitest';
import type { Answer, OpenedPage } from './harness';
import { argsOf, sectionSuite, shellCommands } from './screens';

const suite = sectionSuite();
const settings = (shellCommands.get_settings as { value: object }).value;
const NO_CONNECTION = 'No hay conexión con el servidor de Norquill. Intente de nuevo en unos minutos.';
const PENDING = 'Retiró la autorización: Norquill ya no envía sus dictados. Falta confirmar con el servidor el borrado de lo que ya envió; se hará solo en cuanto haya internet.';
const accepted = { aceptado: true, desde: 1741152600, dictados: 1500, borrado_pendiente: false }; // 2025-03-05 05:30 UTC
const NO_CONSENT = 'No tiene una autorización vigente para donar su voz: Norquill no envía sus dictados.';
const pending = { aceptado: false, desde: null, dictados: 0, borrado_pendiente: true };

describe('privacy', () => {
  it.each([
    [true, 1],
    [false, 0],
  ])('voiceDonation %s: the notice shows %d times', async (donating, count) => {
    const o = await suite.open('Privacidad', { get_settings: { value: { ...settings, voiceDonation: donating } } });
    await o.page.locator('ul.list').first().waitFor();
    const notice = o.page.locator('main p.message');
    if (donating) await notice.waitFor();
    expect(await notice.count()).toBe(count);
    expect(await o.page.locator('main p.lead').textContent()).toMatch(/^Norquill graba su voz solo mientras/);
    if (donating) {
      expect(await notice.textContent()).toBe('Usted aceptó donar su voz: esa autorización ya no se usa (Norquill dejó de entrenar un motor propio). Puede retirarla en «Done su voz».');
      // between the lead paragraph and the first card
      expect(await notice.evaluate((p) => [p.previousElementSibling?.className, p.nextElementSibling?.className])).toEqual(['lead', 'card']);
    }
  });

  it('names the sources and licences that the embedded lists carry in their headers', async () => {
    const o = await suite.open('Privacidad');
    const sources = o.page.locator('section.card', { hasText: 'Fuentes de las listas médicas' }).locator('li');
    await sources.first().waitFor();
    expect(await sources.allTextContents()).toEqual([
      'Medicamentos y nombres comerciales: Código Único de Medicamentos vigentes, INVIMA (https://www.datos.gov.co). Licencia CC BY-SA 4.0.',
      'Procedimientos y exámenes: Clasificación Única de Procedimientos en Salud (CUPS), tabla de referencia de SISPRO, Ministerio de Salud y Protección Social. Tabla pública (Ley 1712 de 2014), sin licencia abierta explícita.',
      'Enfermedades: tabla de referencia CIE-10 de SISPRO, Ministerio de Salud y Protección Social, con el texto de la CIE-10 de la OMS/OPS. Tabla pública (Ley 1712 de 2014), sin licencia abierta explícita.',
      'Partes del cuerpo: escritas a mano, con los sitios del cuerpo que nombran la CIE-10 y la CUPS.',
      'Ortografía: diccionario es_CO de RLA-ES (MPL 1.1).',
    ]);
  });
});

describe('voice donation', () => {
  function openVoice(status: Answer) {
    return suite.open('Done su voz', { voice_status: status, voice_withdraw: { defer: true } }, { timezoneId: 'America/Bogota' });
  }
  const shown = (o: OpenedPage) =>
    o.page.locator('main').evaluate((m) => [...m.children].slice(2).map((e) => `${e.tagName}:${e.getAttribute('data-tone') ?? ''}:${e.textContent}`));

  it.each([
    ['accepted', { value: accepted }, [
      'SECTION::Está donando su vozDesde el 5 de marzo de 2025. Dictados recibidos (de los últimos 6 meses): 1500.Cada dictado se limpia en este computador y se envía cuando usted deja de dictar. Si no hay internet en ese momento, ese dictado no se envía. Nada se guarda en el disco.',
      'SECTION::Retirar la autorizaciónNorquill deja de enviar sus dictados y se borra de inmediato todo lo que haya enviado.Retirar la autorización',
    ]],
    ['accepted without a date, withdrawal pending', { value: { ...accepted, desde: 0, borrado_pendiente: true } }, [
      `P::${PENDING}`,
      'SECTION::Está donando su vozDesde el —. Dictados recibidos (de los últimos 6 meses): 1500.Cada dictado se limpia en este computador y se envía cuando usted deja de dictar. Si no hay internet en ese momento, ese dictado no se envía. Nada se guarda en el disco.',
      'SECTION::Retirar la autorizaciónNorquill deja de enviar sus dictados y se borra de inmediato todo lo que haya enviado.Retirar la autorización',
    ]],
    ['not accepted', { value: { aceptado: false, desde: null, dictados: 0, borrado_pendiente: false } }, [`P::${NO_CONSENT}`]],
    ['no consent in the service stand-in\'s words', { value: { aceptado: false } }, [`P::${NO_CONSENT}`]],
    ['pending withdrawal', { value: pending }, [`P::${PENDING}`]],
    ['no connection', { error: NO_CONNECTION }, [`P:error:${NO_CONNECTION}`]],
    ['a consent in force of another shape', { value: { aceptado: true, dictados: '<b>1</b>' } }, []],
  ] as [string, Answer, string[]][])('%s', async (_name, status, expected) => {
    const o = await openVoice(status);
    await o.waitForCall('voice_status');
    await o.page.waitForTimeout(150);
    await expect.poll(() => shown(o)).toEqual(expected);
  });

  it('withdraws in two steps, with the buttons held while the command runs', async () => {
    const o = await openVoice({ value: accepted });
    await o.page.getByRole('button', { name: 'Retirar la autorización' }).click();
    await o.page.getByRole('button', { name: 'No, seguir donando' }).click();
    await o.page.getByRole('button', { name: 'Retirar la autorización' }).click();
    expect(await argsOf(o, 'voice_withdraw')).toEqual([]);
    await o.page.getByRole('button', { name: 'Sí, retirar y borrar todo' }).click();
    await o.waitForCall('voice_withdraw');
    expect(await o.page.getByRole('button', { name: 'Sí, retirar y borrar todo' }).isDisabled()).toBe(true);
    await o.release('voice_withdraw', { error: 'Error inesperado.' });
    await o.page.getByText('Error inesperado.').waitFor();
    await o.page.getByRole('button', { name: 'Sí, retirar y borrar todo' }).click();
    await expect.poll(async () => (await argsOf(o, 'voice_withdraw')).length).toBe(2);
    expect(await o.page.getByText('Error inesperado.').count()).toBe(0);
    await o.release('voice_withdraw', { value: pending });
    await expect.poll(() => shown(o)).toEqual([`P::${PENDING}`]);
  });
});
