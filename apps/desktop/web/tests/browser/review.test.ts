import { describe, expect, it } from 'vitest';
import { browserSuite, type OpenedPage } from './harness';

const suite = browserSuite();

async function openReview(): Promise<OpenedPage> {
  const o = await suite.open({ label: 'review' });
  await o.waitForCall('plugin:event|listen');
  await o.page.setViewportSize({ width: 800, height: 600 });
  return o;
}

const text = '😀 Inicia dopamina y Dopamina. Dolor en tórax.';
const items = [
  { kind: 'procedimiento', text: 'Inicia', confusable: [], startChar: 2, endChar: 8, boxes: [] },
  { kind: 'medicamento', text: 'dopamina', confusable: ['dobutamina', 'dopexamina'], startChar: 9, endChar: 17,
    boxes: [{ x: 700, y: 100, width: 60, height: 18 }, { x: 10, y: 122, width: 30, height: 18 }] },
  { kind: 'medicamento', text: 'Dopamina', confusable: ['dobutamina'], startChar: 20, endChar: 28, boxes: [] },
  { kind: 'anatomia', text: 'tórax', confusable: [], startChar: 39, endChar: 44, boxes: [{ x: 5, y: 590, width: 40, height: 18 }] },
];

describe('review overlay', () => {
  it('draws frames, the placed panel, the excerpt, legend, one warning and the hint', async () => {
    const o = await openReview();
    await o.emit('review', { text, items });
    await o.page.waitForSelector('.review-panel');
    const drawn = await o.page.evaluate(() => {
      const marks = [...document.querySelectorAll<HTMLElement>('.review-mark')];
      const panel = document.querySelector<HTMLElement>('.review-panel')!;
      return {
        marks: marks.map((m) => [m.dataset.kind, m.style.left, m.style.top, m.style.width, m.style.height, m.textContent]),
        panel: [panel.getAttribute('role'), panel.querySelector('h2')!.textContent],
        panelCovers: marks.some((m) => {
          const a = m.getBoundingClientRect();
          const b = panel.getBoundingClientRect();
          return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        }),
        panelInside: (() => {
          const b = panel.getBoundingClientRect();
          return b.left >= 8 && b.top >= 8 && b.right <= innerWidth - 8 && b.bottom <= innerHeight - 8;
        })(),
        terms: [...panel.querySelectorAll<HTMLElement>('.review-term')].map((t) => `${t.dataset.kind}:${t.textContent}`),
        excerpt: panel.querySelector('.review-text')!.textContent,
        legend: [...panel.querySelectorAll('.review-chip')].map((c) => c.textContent),
        warnings: [...panel.querySelectorAll('.review-warn')].map((w) => [w.textContent, w.querySelector('strong')!.textContent]),
        hint: [panel.querySelector('.review-hint')!.textContent, panel.querySelector('.review-hint kbd')!.textContent],
        last: document.querySelector('.review')!.lastElementChild === panel,
      };
    });
    expect(drawn).toEqual({
      marks: [
        ['medicamento', '697px', '98px', '66px', '22px', ''],
        ['medicamento', '7px', '120px', '36px', '22px', ''],
        ['anatomia', '2px', '588px', '46px', '22px', ''],
      ],
      panel: ['status', 'Revise antes de guardar'],
      panelCovers: false,
      panelInside: true,
      // Each term is followed by its kind, for screen readers.
      terms: ['procedimiento:Inicia (Procedimiento)', 'medicamento:dopamina (Medicamento)', 'medicamento:Dopamina (Medicamento)', 'anatomia:tórax (Parte del cuerpo)'],
      excerpt: '😀 Inicia (Procedimiento) dopamina (Medicamento) y Dopamina (Medicamento). Dolor en tórax (Parte del cuerpo).',
      legend: ['Medicamento', 'Parte del cuerpo', 'Procedimiento'],
      warnings: [['⚠ dopamina se confunde con: dobutamina, dopexamina. Confirme el medicamento.', 'dopamina']],
      hint: ['Esc para quitar', 'Esc'],
      last: true,
    });
  });

  it('sits bottom-right without boxes, goes above a frame at the bottom and clears on an empty one', async () => {
    const o = await openReview();
    await o.emit('review', { text, items: [items[0]] });
    const panel = o.page.locator('.review-panel');
    await panel.waitFor();
    const edges = () =>
      panel.evaluate((p: HTMLElement) => {
        const r = p.getBoundingClientRect();
        return [Math.round(r.left), Math.round(innerWidth - r.right), Math.round(innerHeight - r.bottom)];
      });
    await o.page.waitForFunction(() => {
      const r = document.querySelector('.review-panel')!.getBoundingClientRect();
      return Math.round(innerHeight - r.bottom) === 96;
    });
    expect((await edges()).slice(1)).toEqual([24, 96]);
    await o.emit('review', { text, items: [{ ...items[3], boxes: [{ x: 5, y: 590, width: 40, height: 18 }] }] });
    await o.page.waitForFunction(() => {
      const r = document.querySelector('.review-panel')!.getBoundingClientRect();
      return Math.round(r.bottom) === 578;
    });
    expect((await edges())[0]).toBe(8);
    await o.emit('review', { text: 'algo', items: [] });
    await o.page.waitForFunction(() => document.querySelector('.review') === null);
    expect(await o.page.locator('[data-view="review"]').evaluate((e) => e.childElementCount)).toBe(0);
  });

  it('shows only the sentences with terms of a long text, with gaps between them', async () => {
    const o = await openReview();
    const sentences = ['Uno.', ' Dos con heparina.', ' Tres.', ' Cuatro.', ' Cinco con warfarina.', ' Seis.'];
    const long = sentences.join('') + ' Relleno.'.repeat(50);
    const at = (w: string) => long.indexOf(w);
    await o.emit('review', {
      text: long,
      items: ['heparina', 'warfarina'].map((w) => ({
        kind: 'medicamento', text: w, confusable: [], startChar: at(w), endChar: at(w) + w.length, boxes: [],
      })),
    });
    await o.page.waitForSelector('.review-text');
    expect(await o.page.locator('.review-text').textContent()).toBe(' Dos con heparina (Medicamento). …  Cinco con warfarina (Medicamento).');
    expect(await o.page.locator('.review-text > span').allTextContents()).toEqual([' Dos con ', '.', ' … ', ' Cinco con ', '.']);
  });
});
