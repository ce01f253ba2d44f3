// Opening one section of the main window with the stand-in bridge: the shell's own
// commands answered, the section chosen in the sidebar.
import type { Browser } from 'playwright-core';
import { afterAll, afterEach, beforeAll, expect } from 'vitest';
import { launchBrowser, openPage, pageProblems, startServer, type OpenedPage, type PageOptions, type Server } from './harness';

export const shellCommands: NonNullable<PageOptions['commands']> = {
  get_settings: { value: { advancedSpelling: false, specialty: 'medicina', onboarded: true, voiceDonation: true, voiceWithdrawAccounts: [] } },
  app_info: { value: { name: 'Norquill', version: '0.1.2' } },
  engine_status: { value: { kind: 'engineLoading' } },
  spelling_state: { value: 'off' },
  dictation_paused: { value: false },
  components_progress: { value: {} },
  update_state: { value: { kind: 'upToDate' } },
  arm_text: { value: null },
};

export interface SectionSuite {
  open(section: string, commands?: PageOptions['commands'], options?: Omit<PageOptions, 'commands'>): Promise<OpenedPage>;
}

/** One server and browser per file; each test's pages are checked for problems and closed. */
export function sectionSuite(): SectionSuite {
  let server: Server;
  let browser: Browser;
  let opened: OpenedPage[] = [];
  beforeAll(async () => {
    server = await startServer();
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
    server?.stop();
  });
  afterEach(async () => {
    const pages = opened;
    opened = [];
    for (const o of pages) {
      expect(await pageProblems(o)).toEqual([]);
      await o.context.close();
    }
  });
  return {
    async open(section, commands = {}, options = {}) {
      const o = await openPage(browser, server, { ...options, commands: { ...shellCommands, ...commands } });
      opened.push(o);
      await o.page.locator('nav').getByRole('button', { name: section, exact: true }).click();
      await o.page.locator('h1').first().waitFor();
      return o;
    },
  };
}

/** The arguments of every call of a command, in order. */
export async function argsOf(o: OpenedPage, command: string): Promise<unknown[]> {
  return (await o.calls()).filter((c) => c.command === command).map((c) => c.args);
}

/** Waits until the command has been called `count` times. */
export async function waitForCalls(o: OpenedPage, command: string, count: number): Promise<void> {
  await o.page.waitForFunction(
    ([c, n]) =>
      (window as unknown as { __TEST_BRIDGE__: { calls(): { command: string }[] } }).__TEST_BRIDGE__
        .calls()
        .filter((call) => call.command === c).length >= (n as number),
    [command, count] as const,
  );
}
