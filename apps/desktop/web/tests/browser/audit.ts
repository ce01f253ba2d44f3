// The accessibility audit of a page as it stands: axe-core (WCAG 2.0 and 2.1, A and AA)
// in both colour schemes at the window's size and at 200 %, and the reflow checks. The
// theme and the size change in place, without reloading the page.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

export interface Size {
  width: number;
  height: number;
}

/** At 200 % the page lays itself out in half the window's CSS pixels. */
export const atDouble = ({ width, height }: Size): Size => ({ width: width / 2, height: height / 2 });

export const mainWindow: Size = { width: 1100, height: 720 };

async function axeViolations(page: Page): Promise<string[]> {
  // Evaluated through the debugging protocol, which the page's content policy does not govern.
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource);
  return page.evaluate(async () => {
    type Result = { id: string; impact: string | null; nodes: { target: string[] }[] };
    const axe = (window as unknown as { axe: { run(c: Document, o: object): Promise<{ violations: Result[] }> } }).axe;
    const { violations } = await axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
      resultTypes: ['violations'],
    });
    return violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id} at ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

async function scheme(page: Page, colorScheme: 'light' | 'dark') {
  await page.emulateMedia({ colorScheme });
  // The colours reach their new values only at the end of their transitions.
  await page.waitForFunction(() => document.getAnimations().length === 0);
}

/**
 * The serious and critical axe violations of the page as it stands, in both schemes, at
 * `size` and at 200 % of it. Leaves the page in the light scheme at `size`.
 */
export async function audit(page: Page, state: string, size: Size): Promise<string[]> {
  const found: string[] = [];
  const run = async (where: string) => {
    for (const v of await axeViolations(page)) found.push(`${state}, ${where}: ${v}`);
  };
  await run('light');
  await scheme(page, 'dark');
  await run('dark');
  await page.setViewportSize(atDouble(size));
  await run('dark, 200 %');
  await scheme(page, 'light');
  await run('light, 200 %');
  await page.setViewportSize(size);
  return found;
}

/** Elements that scroll sideways (the page itself included) at the size the page has now. */
export function sidewaysScrolling(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const root = document.documentElement;
    const found = root.scrollWidth > root.clientWidth ? ['the page'] : [];
    for (const e of document.querySelectorAll<HTMLElement>('body *')) {
      const x = getComputedStyle(e).overflowX;
      if ((x === 'auto' || x === 'scroll') && e.scrollWidth > e.clientWidth + 1) {
        found.push(`${e.tagName.toLowerCase()}.${e.className}`);
      }
    }
    return found;
  });
}

/** Sideways scrolling at 640 px wide and at 200 % of `size`; leaves the page at `size`. */
export async function reflow(page: Page, state: string, size: Size): Promise<string[]> {
  const found: string[] = [];
  for (const at of [{ width: 640, height: size.height }, atDouble(size)]) {
    await page.setViewportSize(at);
    for (const e of await sidewaysScrolling(page)) found.push(`${state} at ${at.width} px: ${e}`);
  }
  await page.setViewportSize(size);
  return found;
}
