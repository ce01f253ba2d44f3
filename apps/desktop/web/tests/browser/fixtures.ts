// Answers of the main window's start-up and status commands that most tests share.
import type { Answer, OpenedPage } from './harness';

export const settings = {
  advancedSpelling: false,
  specialty: 'medicina',
  onboarded: true,
  voiceDonation: false,
  voiceWithdrawAccounts: [],
};

export function mainCommands(overrides: Record<string, Answer> = {}): Record<string, Answer> {
  return {
    get_settings: { value: settings },
    app_info: { value: { name: 'Norquill', version: '0.1.2' } },
    engine_status: { value: { kind: 'engineLoading' } },
    spelling_state: { value: 'off' },
    dictation_paused: { value: false },
    update_state: { value: { kind: 'upToDate' } },
    voice_commands: { value: [] },
    ...overrides,
  };
}

/** A first start: the wizard, with a ready engine and every step's command answered. */
export const firstStartCommands = mainCommands({
  get_settings: { value: { ...settings, onboarded: false } },
  engine_status: { value: { kind: 'engineReady', name: 'GPT-4o Transcribe (OpenAI)' } },
  set_specialty: { value: null },
  finish_onboarding: { value: null },
});

/** The commands the page sent, without the event registrations. */
export async function commandCalls(o: OpenedPage) {
  return (await o.calls()).filter((c) => !c.command.startsWith('plugin:event|'));
}

/** The texts of the elements that match, in document order. */
export function texts(o: OpenedPage, selector: string): Promise<string[]> {
  return o.page.locator(selector).allTextContents();
}
