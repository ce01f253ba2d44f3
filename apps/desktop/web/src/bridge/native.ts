// The shell's script interface as the page uses it: the window's label, invoke for
// commands and listen for events. The shell puts `window.__NORQUILL__` in place before
// the page script runs; without it (a plain browser) every call rejects.

export interface NativeEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export type Unlisten = () => Promise<void> | void;

interface ShellApi {
  label?: unknown;
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: NativeEvent) => void): Promise<Unlisten>;
}

declare global {
  interface Window {
    __NORQUILL__?: ShellApi;
  }
}

const NO_SHELL = 'La ventana no está conectada con Norquill.';

function shell(): ShellApi | undefined {
  return typeof window === 'undefined' ? undefined : window.__NORQUILL__;
}

/** The current window's label, or undefined when the shell gives none. */
export function windowLabel(): string | undefined {
  const label = shell()?.label;
  return typeof label === 'string' ? label : undefined;
}

export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const api = shell();
  if (!api) return Promise.reject(new Error(NO_SHELL));
  try {
    return api.invoke(command, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

export function listen<T = unknown>(
  event: string,
  handler: (event: NativeEvent<T>) => void,
): Promise<Unlisten> {
  const api = shell();
  if (!api) return Promise.reject(new Error(NO_SHELL));
  try {
    return api.listen(event, handler as (event: NativeEvent) => void);
  } catch (error) {
    return Promise.reject(error);
  }
}

/** A rejection as the text the screens show: the command's message unchanged. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  try {
    return String(error);
  } catch {
    return '';
  }
}
