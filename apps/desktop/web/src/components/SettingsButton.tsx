import type { ReactNode } from 'react';
import { invoke } from '../bridge/native';

/** A row with one button that asks the system to open one of its settings pages. */
export function SettingsButton({ command, children }: { command: string; children: ReactNode }) {
  return (
    <div className="row">
      <button
        type="button"
        className="btn"
        onClick={() => {
          invoke(command).catch(() => {});
        }}
      >
        {children}
      </button>
    </div>
  );
}
