// Opening one section of the main window with the stand-in bridge: the shell's own
// commands answered, the section chosen in the sidebar.
import { mainCommands, settings } from './fixtures';
import { browserSuite, type Answer, type OpenedPage, type PageOptions } from './harness';

export const shellCommands: Record<string, Answer> = mainCommands({
  get_settings: { value: { ...settings, voiceDonation: true } },
  components_progress: { value: {} },
  arm_text: { value: null },
});

export interface SectionSuite {
  open(section: string, commands?: Record<string, Answer>, options?: Omit<PageOptions, 'commands'>): Promise<OpenedPage>;
}

export function sectionSuite(): SectionSuite {
  const suite = browserSuite();
  return {
    async open(section, commands = {}, options = {}) {
      const o = await suite.open({ ...options, commands: { ...shellCommands, ...commands } });
      await o.page.locator('nav').getByRole('button', { name: section, exact: true }).click();
      await o.page.locator('main h1', { hasText: section === 'Constancia de IA' ? 'Constancia' : section }).waitFor();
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
