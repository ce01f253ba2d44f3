// Keyboard, screen reader and large text: where the focus goes after each change of
// screen, step and dialog, what the live regions say, and an axe-core audit with the
// reflow checks of every screen. One page per window; the states change in place.
import { describe, expect, it } from 'vitest';
import { audit, mainWindow, reflow, sidewaysScrolling } from './audit';
import { firstStartCommands } from './fixtures';
import { browserSuite, type Answer, type OpenedPage } from './harness';
import { shellCommands } from './screens';

const suite = browserSuite();

// A screen's audit runs axe four times (both schemes, 100 % and 200 %); these tests audit many.
const audits = { timeout: 120_000 };

const voiceCommands = [
  ['Puntuación', 'punto', '.'], ['Puntuación', 'coma', ','], ['Puntuación', 'punto y coma', ';'],
  ['Puntuación', 'dos puntos', ':'], ['Puntuación', 'punto y seguido', '.'], ['Puntuación', 'signo de interrogación', '?'],
  ['Puntuación', 'abrir paréntesis … cerrar paréntesis', '( … )'], ['Puntuación', 'abrir comillas … cerrar comillas', '“ … ”'],
  ['Párrafos', 'punto y aparte', 'Punto y párrafo nuevo'], ['Párrafos', 'nuevo párrafo', 'Párrafo nuevo'],
  ['Párrafos', 'nueva línea', 'Salto de línea'],
  ['Números y unidades', 'tensión arterial ciento veinte sobre ochenta', 'tensión arterial 120/80 mmHg'],
  ['Números y unidades', 'cinco miligramos', '5 mg'], ['Números y unidades', 'artículo mil quinientos treinta y tres', 'artículo 1533'],
  ['Corrección', 'borrar eso', 'Borra la última frase de este dictado'],
  ['Plantillas', 'plantilla y el nombre', 'El texto de la plantilla'],
].map(([group, say, writes]) => ({ group, say, writes }));

const templates = [
  { name: 'examen físico normal', text: 'Paciente alerta, orientado, hidratado.' },
  { name: 'control prenatal', text: 'Gestante sin signos de alarma.' },
];

const idle = { kind: 'idle' };
const ready = { kind: 'ready', file: 'audiencia.mp3', seconds: 4320, words: 10432, speakers: 2, stopped: null, done: 4320, folder: '/home/ana' };

const sectionCommands: Record<string, Answer> = {
  ...shellCommands,
  voice_commands: { value: voiceCommands },
  get_templates: { value: templates },
  save_templates: { value: [templates[0], { name: 'control prenatal 2', text: templates[1].text }] },
  get_dictionary: { value: [{ spoken: 'su luaga', written: 'Zuluaga' }] },
  last_dictation: { value: 'Paciente con cefalea.' },
  voice_status: { value: { aceptado: true, desde: 1741152600, dictados: 15, borrado_pendiente: false } },
  recording_status: { value: [idle, idle] },
  long_status: { value: null },
  recording_text: { value: '[00:00:01] Hablante 1: Buenos días.' },
  'plugin:dialog|open': { value: '/home/ana/audiencia.mp3' },
  start_recording: { value: null },
  cancel_recording: { value: null },
  start_summary: { value: null },
};

/** The focused element as its tag and its accessible text. */
function focused(o: OpenedPage): Promise<string> {
  return o.page.evaluate(() => {
    const e = document.activeElement;
    if (!e || e === document.body) return 'body';
    const name = e.getAttribute('aria-label') ?? (e as HTMLInputElement).placeholder ?? '';
    return `${e.tagName.toLowerCase()} ${(name || e.textContent || '').trim()}`;
  });
}

/** What the window's live region says now (the one outside the screens). */
const announced = (o: OpenedPage) => o.page.locator('#root > p.sr-only[role="status"]').textContent();

async function openSections(): Promise<OpenedPage> {
  const o = await suite.open({
    commands: sectionCommands,
  });
  await o.page.setViewportSize(mainWindow);
  await o.page.waitForSelector('aside.sidebar');
  return o;
}

async function choose(o: OpenedPage, label: string) {
  await o.page.locator('nav').getByRole('button', { name: label, exact: true }).press('Enter');
}

describe('welcome wizard', audits, () => {
  it('each step takes the focus on its heading and is announced; the end focuses home', async () => {
    const o = await suite.open({ commands: firstStartCommands });
    await o.page.setViewportSize(mainWindow);
    await o.page.waitForSelector('.welcome');
    const forward = o.page.locator('.welcome-foot .btn-primary');
    const problems = await audit(o.page, 'Bienvenido', mainWindow);
    problems.push(...(await reflow(o.page, 'Bienvenido', mainWindow)));
    const steps = [
      ['Micrófono', 'Micrófono'],
      ['Motor de voz', 'Motor de voz'],
      ['Especialidad', 'Especialidad'],
      ['Pruebe su primer dictado', 'Prueba'],
    ];
    for (const [i, [heading, title]] of steps.entries()) {
      await forward.press('Enter');
      await o.page.locator('.welcome-body h1', { hasText: heading }).waitFor();
      expect(await focused(o)).toBe(`h1 ${heading}`);
      await expect.poll(() => announced(o)).toBe(`Paso ${i + 2} de 5: ${title}`);
      problems.push(...(await audit(o.page, title, mainWindow)), ...(await reflow(o.page, title, mainWindow)));
    }
    await o.page.locator('.welcome-foot .btn-quiet').press('Enter');
    await o.page.locator('.welcome-body h1', { hasText: 'Especialidad' }).waitFor();
    expect(await focused(o)).toBe('h1 Especialidad');
    await expect.poll(() => announced(o)).toBe('Paso 4 de 5: Especialidad');
    await forward.press('Enter');
    await o.page.locator('.welcome-body h1', { hasText: 'Pruebe' }).waitFor();
    await forward.press('Enter');
    await o.page.waitForSelector('aside.sidebar');
    expect(await focused(o)).toBe('h1 Inicio');
    await expect.poll(() => announced(o)).toBe('Inicio');
    expect(problems).toEqual([]);
  });
});

describe('main window', audits, () => {
  it('every section takes the focus on its heading, is announced and passes the audit', async () => {
    const o = await openSections();
    const { page } = o;
    // The first stop of Tab is the skip link, which leads to the screen's heading.
    await page.keyboard.press('Tab');
    expect(await focused(o)).toBe('a Ir al contenido');
    expect(await page.locator('.skip-link').evaluate((a) => a.getBoundingClientRect().top >= 0)).toBe(true);
    await page.keyboard.press('Enter');
    expect(await focused(o)).toBe('h1 Inicio');
    // The heading is where Tab goes on from: the first control of the screen is next.
    await page.keyboard.press('Tab');
    expect(await focused(o)).toBe('button Probar dictado');

    const problems = await audit(page, 'Inicio', mainWindow);
    problems.push(...(await reflow(page, 'Inicio', mainWindow)));
    const sections = [
      ['Grabaciones', 'Grabaciones'],
      ['Diccionario', 'Diccionario'],
      ['Plantillas', 'Plantillas'],
      ['Comandos de voz', 'Comandos de voz'],
      ['Constancia de IA', 'Constancia de uso de IA'],
      ['Ajustes', 'Ajustes'],
      ['Done su voz', 'Done su voz'],
      ['Privacidad', 'Privacidad'],
      ['Inicio', 'Inicio'],
    ];
    for (const [label, heading] of sections) {
      await choose(o, label);
      await page.locator('main h1', { hasText: heading }).waitFor();
      expect(await focused(o)).toBe(`h1 ${heading}`);
      await expect.poll(() => announced(o)).toBe(label);
      if (label === 'Inicio') break;
      if (label === 'Diccionario') await page.getByRole('button', { name: 'Mostrar el último dictado' }).click();
      if (label === 'Done su voz') await page.getByRole('button', { name: 'Retirar la autorización' }).waitFor();
      if (label === 'Comandos de voz') await page.locator('main table').first().waitFor();
      problems.push(...(await audit(page, label, mainWindow)), ...(await reflow(page, label, mainWindow)));
    }

    // A recording in progress and a finished one with its summary.
    await choose(o, 'Grabaciones');
    await o.waitForCall('long_status');
    await o.emit('grabacion', { kind: 'transcribing', file: 'audiencia.mp3', done: 720, total: 3900, eta: 2400, waiting: false });
    await page.getByRole('button', { name: 'Cancelar' }).waitFor();
    problems.push(...(await audit(page, 'Grabaciones transcribiendo', mainWindow)));
    await o.emit('grabacion', ready);
    await o.emit('resumen', { kind: 'working', step: 'Leyendo la transcripción', done: 1, total: 5 });
    await page.locator('h2', { hasText: '4. Resumen' }).waitFor();
    problems.push(...(await audit(page, 'Grabaciones lista', mainWindow)), ...(await reflow(page, 'Grabaciones lista', mainWindow)));

    // The templates' form, open.
    await choose(o, 'Plantillas');
    await page.getByRole('button', { name: 'Nueva plantilla' }).click();
    problems.push(...(await audit(page, 'Plantillas con el formulario', mainWindow)));

    // Placeholders stand out from the field in the dark scheme too.
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForFunction(() => document.getAnimations().length === 0);
    const contrast = await page.locator('main input.field').first().evaluate((input) => {
      const rgb = (c: string) => (c.match(/[\d.]+/g) ?? []).slice(0, 3).map(Number);
      const lum = (c: string) => {
        const [r, g, b] = rgb(c).map((v) => (v / 255 <= 0.03928 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4));
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const a = lum(getComputedStyle(input, '::placeholder').color);
      const b = lum(getComputedStyle(input).backgroundColor);
      return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    });
    expect(contrast).toBeGreaterThanOrEqual(4.5);
    await page.emulateMedia({ colorScheme: 'light' });

    // Seen at 200 %, the home screen's three status cards all stand inside the content.
    await choose(o, 'Inicio');
    await page.setViewportSize({ width: 550, height: 360 });
    const cut = await page.locator('main .cards > .card').evaluateAll((cards) => {
      const main = document.querySelector('main')!.getBoundingClientRect();
      return cards.filter((c) => c.getBoundingClientRect().right > main.right).length;
    });
    expect(cut).toBe(0);

    // From the last sidebar button, Tab reaches the scrolling content of a screen without
    // controls, and the keys scroll it.
    await choose(o, 'Comandos de voz');
    await page.locator('main table').first().waitFor();
    await page.locator('nav').getByRole('button', { name: 'Privacidad' }).focus();
    await page.keyboard.press('Tab');
    expect(await focused(o)).toBe('main Comandos de voz');
    await page.keyboard.press('End');
    await page.waitForFunction(() => document.querySelector('main')!.scrollTop > 0);
    expect(problems).toEqual([]);
  });
});

describe('dialogs', audits, () => {
  it('the focus goes into each opened part and back to the button that opened it, or stays on a control', async () => {
    const o = await openSections();
    const { page } = o;
    await choose(o, 'Plantillas');
    await page.getByRole('button', { name: 'Editar control prenatal' }).waitFor();
    // Each "Editar" says which template it edits.
    expect(await page.getByRole('button', { name: /^Editar/ }).evaluateAll((b) => b.map((e) => e.getAttribute('aria-label')))).toEqual([
      'Editar examen físico normal',
      'Editar control prenatal',
    ]);
    const cases: [string, (o: OpenedPage) => Promise<void>, string][] = [
      ['Nueva plantilla', () => page.keyboard.press('Escape'), 'button Nueva plantilla'],
      ['Editar examen físico normal', () => page.getByRole('button', { name: 'Cancelar' }).press('Enter'), 'button Editar examen físico normal'],
      ['Editar control prenatal', async () => {
        await page.keyboard.press('End');
        await page.keyboard.type(' 2');
        await page.keyboard.press('Enter');
      }, 'button Editar control prenatal 2'],
    ];
    for (const [opener, closeIt, after] of cases) {
      await page.getByRole('button', { name: opener, exact: true }).press('Enter');
      expect(await focused(o)).toBe('input Ej.: examen físico normal');
      await closeIt(o);
      await page.locator('form').waitFor({ state: 'detached' });
      expect(await focused(o)).toBe(after);
    }

    // Buttons that take each other's place: the focus goes with them.
    const swaps = [
      ['Diccionario', 'Mostrar el último dictado', 'Ocultar', 'h2 Corregir el último dictado'],
      ['Diccionario', 'Ocultar', 'Mostrar el último dictado', 'h2 Corregir el último dictado'],
      ['Done su voz', 'Retirar la autorización', 'No, seguir donando', 'button Sí, retirar y borrar todo'],
      ['Done su voz', 'No, seguir donando', 'Retirar la autorización', 'button Retirar la autorización'],
    ];
    let section = '';
    for (const [where, pressed, appears, after] of swaps) {
      if (where !== section) await choose(o, (section = where));
      await page.getByRole('button', { name: pressed }).press('Enter');
      await page.getByRole('button', { name: appears }).waitFor();
      expect(await focused(o), pressed).toBe(after);
    }

    await choose(o, 'Constancia de IA');
    await page.getByRole('button', { name: 'Escribir en el documento' }).press('Enter');
    await o.emit('dictation', { kind: 'textArmed', armed: true, constancia: true });
    await page.getByRole('button', { name: 'Cancelar' }).waitFor();
    expect(await focused(o)).toBe('button Cancelar');
    await o.emit('dictation', { kind: 'textArmed', armed: false, constancia: true });
    await page.getByRole('button', { name: 'Escribir en el documento' }).waitFor();
    expect(await focused(o)).toBe('button Escribir en el documento');

    // Recordings: the focus stays on a control; one polite region tells the job.
    await choose(o, 'Grabaciones');
    await o.waitForCall('long_status');
    const region = page.locator('main p.sr-only[role="status"]');
    const choose_ = page.getByRole('button', { name: 'Elegir grabación…' });
    await choose_.press('Enter');
    await o.waitForCall('start_recording');
    const said: string[] = [];
    const step = async (state: object, text: string) => {
      await o.emit('grabacion', state);
      await expect.poll(() => region.textContent()).toBe(text);
      said.push(text);
    };
    await step({ kind: 'preparing', step: 'Abriendo la grabación' }, 'Abriendo la grabación…');
    expect(await focused(o)).toBe('button Elegir grabación…');
    expect(await choose_.getAttribute('aria-disabled')).toBe('true');
    await step({ kind: 'transcribing', file: 'a.mp3', done: 720, total: 3900, eta: 2400, waiting: false }, 'Transcribiendo «a.mp3»: 10 %');
    // Updates within the same ten per cent leave the region as it was.
    await o.emit('grabacion', { kind: 'transcribing', file: 'a.mp3', done: 750, total: 3900, eta: 2300, waiting: true });
    await page.getByText('En pausa mientras usted dicta').waitFor();
    expect(await region.textContent()).toBe('Transcribiendo «a.mp3»: 10 %');
    expect(await focused(o)).toBe('button Elegir grabación…');
    // No card is a live region of its own any more.
    expect(await page.locator('main section[role]').count()).toBe(0);

    // Cancelling takes the cancel button away: the focus goes back to the choice.
    await page.getByRole('button', { name: 'Cancelar' }).press('Enter');
    await step({ kind: 'cancelled', kept: null }, 'Transcripción cancelada.');
    expect(await focused(o)).toBe('button Elegir grabación…');
    await step({ kind: 'failed', reason: 'Este formato de archivo no se puede leer.', kept: null }, 'No se pudo transcribir: Este formato de archivo no se puede leer.');
    await step(ready, 'Transcripción lista. «audiencia.mp3»: 1 h 12 min de grabación, 10.432 palabras, 2 personas.');
    expect(await page.locator('main [role="alert"]').count()).toBe(0);

    // "Resumir" goes away with the start of the summary: the card's heading takes the focus.
    await page.getByRole('button', { name: 'Resumir', exact: true }).press('Enter');
    await o.emit('resumen', { kind: 'starting' });
    await page.getByRole('button', { name: 'Cancelar el resumen' }).waitFor();
    expect(await focused(o)).toBe('h2 4. Resumen');
  });
});

describe('floating windows', audits, () => {
  it('the bubble fits its window at 200 % and keeps the newest words in view', async () => {
    const o = await suite.open({ label: 'bubble' });
    const bubble = { width: 420, height: 76 };
    await o.page.setViewportSize(bubble);
    await o.waitForCall('dictation_paused');
    await o.emit('dictation', { kind: 'listening', device: 'Micrófono' });
    const words = Array.from({ length: 30 }, (_, i) => `palabra${i}`).join(' ');
    await o.emit('dictation', { kind: 'provisional', text: words });
    await o.page.locator('.bubble[data-visible="true"]').waitFor();
    const problems = await audit(o.page, 'burbuja', bubble);
    for (const size of [bubble, { width: 210, height: 38 }]) {
      await o.page.setViewportSize(size);
      const seen = await o.page.evaluate(() => {
        const card = document.querySelector('.bubble')!.getBoundingClientRect();
        const p = document.querySelector('.bubble-text')!;
        const box = p.getBoundingClientRect();
        const range = document.createRange();
        range.setStart(p.firstChild!, p.textContent!.length - 1);
        range.setEnd(p.firstChild!, p.textContent!.length);
        const last = range.getBoundingClientRect();
        return {
          cardInWindow: card.bottom <= innerHeight && card.right <= innerWidth,
          textInCard: box.bottom <= card.bottom && box.top >= card.top,
          lastWordShown: last.bottom <= box.bottom + 0.5 && last.top >= box.top - 0.5,
        };
      });
      expect(seen, `${size.width} px`).toEqual({ cardInWindow: true, textInCard: true, lastWordShown: true });
    }
    expect(problems).toEqual([]);
  });

  it('the review panel stays inside its window and tells each kind apart without colour', async () => {
    const o = await suite.open({ label: 'review' });
    const screen = { width: 1280, height: 800 };
    await o.page.setViewportSize(screen);
    await o.waitForCall('plugin:event|listen');
    const kinds = ['medicamento', 'enfermedad', 'anatomia', 'examen', 'procedimiento'];
    const text = 'Toma dopamina por fiebre en el tórax; pedir ecografía y cirugía.';
    const terms = ['dopamina', 'fiebre', 'tórax', 'ecografía', 'cirugía'];
    const items = terms.map((term, i) => {
      const start = Array.from(text).join('').indexOf(term);
      return { kind: kinds[i], text: term, confusable: i === 0 ? ['dobutamina'] : [], startChar: start, endChar: start + term.length,
        boxes: [{ x: 900 + i * 20, y: 100, width: 60, height: 18 }] };
    });
    await o.emit('review', { text, items });
    await o.page.locator('.review-panel').waitFor();
    const problems = await audit(o.page, 'revisión', screen);
    await o.page.setViewportSize({ width: 400, height: 500 });
    await o.emit('review', { text, items });
    await o.page.waitForFunction(() => document.querySelector('.review-panel')!.getBoundingClientRect().right <= innerWidth);
    expect(await sidewaysScrolling(o.page)).toEqual([]);
    const marked = await o.page.evaluate(() => {
      const style = (e: Element) => getComputedStyle(e).textDecorationStyle;
      const legend = new Map([...document.querySelectorAll('.review-chip')].map((c) => [c.getAttribute('data-kind'), style(c)]));
      return [...document.querySelectorAll('.review-term')].map((m) => ({
        said: m.textContent,
        line: style(m),
        asInLegend: legend.get(m.getAttribute('data-kind')) === style(m),
      }));
    });
    expect(marked).toEqual([
      { said: 'dopamina (Medicamento)', line: 'solid', asInLegend: true },
      { said: 'fiebre (Enfermedad)', line: 'wavy', asInLegend: true },
      { said: 'tórax (Parte del cuerpo)', line: 'dotted', asInLegend: true },
      { said: 'ecografía (Examen)', line: 'dashed', asInLegend: true },
      { said: 'cirugía (Procedimiento)', line: 'double', asInLegend: true },
    ]);
    expect(problems).toEqual([]);
  });
});
