import { describe, expect, it } from 'vitest';
import type { Answer, OpenedPage } from './harness';
import { browserSuite } from './harness';
import { commandCalls, mainCommands, settings, texts } from './fixtures';

const suite = browserSuite();

async function openSection(label: string, overrides: Record<string, Answer> = {}): Promise<OpenedPage> {
  const o = await suite.open({
    commands: mainCommands({ set_advanced_spelling: { value: null }, set_specialty: { value: null }, ...overrides }),
  });
  if (overrides.get_settings && 'defer' in overrides.get_settings) {
    await o.waitForCall('get_settings');
    await o.release('get_settings', { value: settings });
  }
  await o.page.waitForSelector('aside.sidebar');
  await o.page.locator('nav.nav button', { hasText: label }).click();
  await o.page.locator('main.main h1', { hasText: label }).waitFor();
  return o;
}

/** What the settings controls show: the checkbox, the radios and the state line. */
async function controls(o: OpenedPage) {
  return o.page.evaluate(() => {
    const box = document.querySelector('input[type="checkbox"]') as HTMLInputElement;
    const radios = [...document.querySelectorAll('input[name="specialty"]')] as HTMLInputElement[];
    const fieldset = document.querySelector('fieldset.options') as HTMLFieldSetElement;
    return {
      accents: `${box.checked ? 'on' : 'off'}${box.disabled ? ' disabled' : ''}`,
      specialty: `${radios.find((r) => r.checked)?.value ?? 'none'}${fieldset.disabled ? ' disabled' : ''}`,
      line: box.closest('label')!.querySelectorAll('.hint')[1].textContent,
    };
  });
}

const sent = async (o: OpenedPage, command: string) =>
  (await commandCalls(o)).filter((c) => c.command === command).map((c) => c.args);

/** Waits until the page has sent `command` at least `count` times. */
function callCount(o: OpenedPage, command: string, count: number) {
  return o.page.waitForFunction(
    ([c, n]) =>
      (window as unknown as { __TEST_BRIDGE__: { calls(): { command: string }[] } }).__TEST_BRIDGE__
        .calls()
        .filter((call) => call.command === c).length >= (n as number),
    [command, count] as const,
  );
}

describe('settings screen', () => {
  it.each([
    ['stored values', { value: { ...settings, advancedSpelling: false, specialty: 'derecho' } }, { accents: 'off', specialty: 'derecho', line: 'Apagado.' }],
    ['the defaults after a rejection', { error: 'No se pudo leer.' }, { accents: 'on', specialty: 'medicina', line: 'Apagado.' }],
  ] as const)('is disabled until get_settings answers, then shows %s', async (_name, answer, expected) => {
    const o = await openSection('Ajustes', { get_settings: { defer: true } });
    await callCount(o, 'get_settings', 2);
    expect(await controls(o)).toEqual({ accents: 'off disabled', specialty: 'none disabled', line: 'Apagado.' });
    await o.release('get_settings', answer);
    await o.page.waitForFunction(() => !(document.querySelector('input[type="checkbox"]') as HTMLInputElement).disabled);
    expect(await controls(o)).toEqual(expected);
    expect(await o.page.locator('.message').count()).toBe(0);
  });

  it('sends every change at once, keeps it when refused, and follows the spelling events', async () => {
    const o = await openSection('Ajustes', {
      set_advanced_spelling: { error: 'Falló.' },
      set_specialty: { error: 'Falló.' },
    });
    await o.page.waitForFunction(() => !(document.querySelector('input[type="checkbox"]') as HTMLInputElement).disabled);
    const box = o.page.locator('input[type="checkbox"]');
    await box.check();
    await box.uncheck();
    await box.check();
    await callCount(o, 'set_advanced_spelling', 3);
    expect(await sent(o, 'set_advanced_spelling')).toEqual([{ on: true }, { on: false }, { on: true }]);
    for (const [state, line] of [
      ['downloading', 'Descargando por primera vez (unos 150 MB); se activa sola al terminar.'],
      ['starting', 'Iniciando (puede tardar hasta 30 segundos)…'],
      ['unavailable', 'No disponible en este equipo: el dictado sigue funcionando con el diccionario.'],
      ['ready', 'Activo.'],
    ]) {
      await o.emit('spelling', state);
      await o.page.locator('label.option .hint', { hasText: line }).waitFor();
    }
    expect((await controls(o)).accents).toBe('on');

    const derecho = o.page.locator('input[name="specialty"][value="derecho"]');
    await derecho.check();
    await derecho.click(); // already checked: no change, nothing sent
    await callCount(o, 'set_specialty', 1);
    await o.page.waitForTimeout(100);
    expect(await sent(o, 'set_specialty')).toEqual([{ specialty: 'derecho' }]);
    expect((await controls(o)).specialty).toBe('derecho');
    expect(await o.page.locator('.message').count()).toBe(0);
    expect(await sent(o, 'get_settings')).toHaveLength(2); // the shell's and the screen's
  });

  it('while the grammar server downloads, its progress; when that failed, why and "Reintentar"', async () => {
    const o = await openSection('Ajustes', { retry_components: { value: null } });
    await o.emit('spelling', 'downloading');
    await o.emit('componentes', ['languagetool', { kind: 'downloading', done: 1048576, total: 157286400 }]);
    await expect.poll(async () => (await controls(o)).line).toBe(
      'Descargando por primera vez: 1 de 150 MB (0 %); se activa sola al terminar.',
    );
    const reason = 'Sin conexión con el servidor de Norquill. Se reintenta solo. (no se pudo conectar con el servidor)';
    await o.emit('componentes', ['languagetool', { kind: 'failed', reason, retryAt: null }]);
    const alert = o.page.locator('p.message[role="alert"]');
    await expect.poll(() => alert.textContent()).toBe(`No se pudo descargar el corrector: ${reason}`);
    await o.page.getByRole('button', { name: 'Reintentar' }).click();
    await o.waitForCall('retry_components');
    // Once it is not waiting for the download any more, the state's own sentence is back.
    await o.emit('spelling', 'unavailable');
    await expect.poll(() => alert.count()).toBe(0);
  });

  it('shows the shortcut, the accent text and the review colours for either specialty', async () => {
    const o = await openSection('Ajustes');
    expect(await texts(o, 'main.main > section.card > h2')).toEqual(['Atajo de dictado', 'Ortografía', 'Especialidad', 'Revisión de términos clínicos']);
    expect(await texts(o, '.shortcut kbd')).toEqual(['Ctrl', 'Windows']);
    expect(await o.page.locator('section.card', { hasText: 'Atajo de dictado' }).locator('p.hint').textContent()).toBe(
      'Mantenga presionadas las teclas mientras habla. Al soltarlas, el micrófono oye 0,4 segundos más para no cortar la última palabra y se apaga; el audio se transcribe y el texto se escribe donde está el cursor. Necesita internet.',
    );
    expect(await texts(o, 'section.card label.option > span > .hint')).toEqual([
      'Distingue palabras como «esta» y «está», «mas» y «más» o «aun» y «aún», según la frase. Solo cambia tildes y mayúsculas, nunca palabras. Funciona en este equipo, sin internet, y usa unos 400 MB de memoria.',
      'Apagado.',
      'Vocabulario médico primero y revisión de términos clínicos al terminar.',
      'Vocabulario jurídico primero; sin marcas de términos clínicos.',
    ]);
    const review = 'Al terminar, los medicamentos (verde), las enfermedades (rojo claro), las partes del cuerpo (amarillo), los exámenes (azul) y los procedimientos (morado) quedan marcados para que los revise. Si un medicamento, examen o procedimiento se parece a otro, se le avisa. Oprima Esc para quitar las marcas.';
    const reviewCard = o.page.locator('section.card', { hasText: 'Revisión de términos clínicos' });
    expect(await reviewCard.locator('p.hint').textContent()).toBe(review);
    await o.page.locator('input[name="specialty"][value="derecho"]').check();
    expect(await reviewCard.locator('p.hint').textContent()).toBe(review);
    expect(await reviewCard.locator('kbd').textContent()).toBe('Esc');
  });
});

const shellCommands = [
  ['Puntuación', 'punto', '.'], ['Puntuación', 'coma', ','], ['Puntuación', 'punto y coma', ';'],
  ['Puntuación', 'dos puntos', ':'], ['Puntuación', 'punto y seguido', '.'],
  ['Puntuación', 'signo de interrogación', '?'],
  ['Puntuación', 'abrir paréntesis … cerrar paréntesis', '( … )'],
  ['Puntuación', 'abrir comillas … cerrar comillas', '“ … ”'],
  ['Párrafos', 'punto y aparte', 'Punto y párrafo nuevo', true], ['Párrafos', 'nuevo párrafo', 'Párrafo nuevo', true],
  ['Párrafos', 'nueva línea', 'Salto de línea', true],
  ['Números y unidades', 'tensión arterial ciento veinte sobre ochenta', 'tensión arterial 120/80 mmHg'],
  ['Números y unidades', 'cinco miligramos', '5 mg'],
  ['Números y unidades', 'temperatura treinta y seis punto ocho grados', 'temperatura 36,8 °C'],
  ['Números y unidades', 'artículo mil quinientos treinta y tres', 'artículo 1533'],
  ['Números y unidades', 'cuatro de octubre de dos mil veintiséis', '4 de octubre de 2026'],
  ['Corrección', 'borrar eso', 'Borra la última frase de este dictado', true],
  ['Plantillas', 'plantilla y el nombre', 'El texto de la plantilla', true],
].map(([group, say, writes, effect]) => ({ group, say, writes, effect: effect === true }));

/**
 * Each group card as its title, the left edge of "Se escribe", and rows "«say» → writes"
 * when the text is set as typed text (monospace), "«say» ⇒ writes" when it is set as prose.
 */
function groups(o: OpenedPage) {
  return o.page.locator('main.main section.card:has(table)').evaluateAll((cards) =>
    cards.map((card) => ({
      title: card.querySelector('h2')?.textContent,
      head: [...card.querySelectorAll('thead th')].map((th) => th.textContent).join('|'),
      column: Math.round(card.querySelectorAll('thead th')[1].getBoundingClientRect().left),
      rows: [...card.querySelectorAll<HTMLTableRowElement>('tbody tr')].map((tr) => {
        const cell = tr.cells[1];
        const typed = [...cell.querySelectorAll('*')].some((e) => getComputedStyle(e).fontFamily.includes('Mono'));
        return `${tr.cells[0].textContent} ${typed ? '→' : '⇒'} ${cell.textContent}`;
      }),
    })),
  );
}

const closing =
  'Suelte Ctrl + Windows para terminar de dictar. Con la especialidad Medicina, los medicamentos, enfermedades, partes del cuerpo, exámenes y procedimientos quedan marcados para revisarlos; oprima Esc para quitar las marcas.';

describe('voice commands screen', () => {
  it('shows the 18 commands of the shell in five group tables', async () => {
    const o = await openSection('Comandos de voz', { voice_commands: { value: shellCommands } });
    await o.page.locator('table.table').first().waitFor();
    const shown = await groups(o);
    expect(shown.map((g) => [g.title, g.rows.length])).toEqual([
      ['Puntuación', 8], ['Párrafos', 3], ['Números y unidades', 5], ['Corrección', 1], ['Plantillas', 1],
    ]);
    expect(shown.every((g) => g.head === 'Diga|Se escribe')).toBe(true);
    // "Se escribe" stands at the same place in every table, whatever the lengths of its rows.
    expect(new Set(shown.map((g) => g.column)).size).toBe(1);
    expect(shown.flatMap((g) => g.rows)).toEqual(
      shellCommands.map((c) => `«${c.say}» ${c.effect ? '⇒' : '→'} ${c.writes}`),
    );
    expect(await o.page.locator('p.lead').textContent()).toBe(
      'Diga estas palabras mientras dicta: no se escriben, se convierten en lo que indican. Los números, unidades y fechas se escriben solos en formato colombiano.',
    );
    expect(await o.page.locator('main.main > section.card').last().locator('p.hint').textContent()).toBe(closing);
  });

  it.each([
    ['an empty list', { value: [] }],
    ['a rejection', { error: 'Falló.' }],
  ] as const)('with %s shows only the heading, the lead and the closing card', async (_name, answer) => {
    const o = await openSection('Comandos de voz', { voice_commands: answer });
    await o.waitForCall('voice_commands');
    await o.page.waitForTimeout(100);
    expect(await texts(o, 'main.main h2')).toEqual(['Al terminar']);
    expect(await o.page.locator('table, .message').count()).toBe(0);
  });

  it('groups alternating entries by first appearance and shows markup as text', async () => {
    const markup = '<img src=x onerror="window.__pwned=1">';
    const list = [
      { group: 'A', say: 'uno', writes: '1' },
      { group: 'B', say: markup, writes: '<b>2</b>' },
      { group: 'A', say: 'tres', writes: '3' },
    ];
    const o = await openSection('Comandos de voz', { voice_commands: { value: list } });
    await o.page.locator('table.table').first().waitFor();
    expect((await groups(o)).map(({ column: _, ...g }) => g)).toEqual([
      { title: 'A', head: 'Diga|Se escribe', rows: ['«uno» → 1', '«tres» → 3'] },
      { title: 'B', head: 'Diga|Se escribe', rows: [`«${markup}» → <b>2</b>`] },
    ]);
    expect(await o.page.locator('main img, main b').count()).toBe(0);
  });
});
