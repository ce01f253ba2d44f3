import type { VoiceCommandEntry } from '../../bridge/types';

export interface CommandGroup {
  group: string;
  rows: VoiceCommandEntry[];
}

/** Groups in the order they first appear, each with its entries in list order. */
export function groupCommands(entries: readonly VoiceCommandEntry[]): CommandGroup[] {
  const groups = new Map<string, VoiceCommandEntry[]>();
  for (const entry of entries) {
    const rows = groups.get(entry.group);
    if (rows) rows.push(entry);
    else groups.set(entry.group, [entry]);
  }
  return [...groups].map(([group, rows]) => ({ group, rows }));
}
