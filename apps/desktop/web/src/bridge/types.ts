// Payloads of the events and answers of the commands that the page reads.

export type SpellingState = 'off' | 'downloading' | 'starting' | 'ready' | 'unavailable';

export type Specialty = 'medicina' | 'derecho';

export interface Settings {
  advancedSpelling: boolean;
  specialty: Specialty;
  onboarded: boolean;
  voiceDonation: boolean;
  voiceWithdrawAccounts?: string[];
  voiceWithdrawPending?: boolean;
  voiceWithdrawAccount?: string;
}

export interface UserEntry {
  spoken: string;
  written: string;
}

export interface Template {
  name: string;
  text: string;
}

export interface VoiceCommandEntry {
  group: string;
  say: string;
  writes: string;
  /** `writes` describes what the words do rather than the text they write. */
  effect?: boolean;
}

export interface AppInfo {
  name: string;
  version: string;
}

/** A "dictation" payload: tagged by `kind`, fields as native code sends them. */
export interface DictationEvent {
  kind: string;
  [field: string]: unknown;
}

export type ComponentStatus =
  | { kind: 'waiting' }
  | { kind: 'downloading'; done: number; total: number }
  | { kind: 'ready' }
  // `retryAt`: when the download is tried again by itself (ms since 1970), or null.
  | { kind: 'failed'; reason: string; retryAt?: number | null };

export type UpdateStatus =
  | { kind: 'upToDate' }
  | { kind: 'available'; version: string; notes: string }
  | { kind: 'downloading'; done: number; total: number }
  | { kind: 'installing' }
  | { kind: 'failed'; reason: string };

export type MicTestEvent =
  | { kind: 'device'; name: string }
  | { kind: 'level'; value: number }
  | { kind: 'done'; peak: number }
  | { kind: 'failed'; reason: string };

export interface ReviewBox {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface ReviewItem {
  kind: 'medicamento' | 'enfermedad' | 'anatomia' | 'examen' | 'procedimiento';
  text: string;
  confusable: string[];
  startChar: number;
  endChar: number;
  boxes: ReviewBox[];
}

export interface ReviewPayload {
  text: string;
  items: ReviewItem[];
}

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function textField(value: unknown): string {
  return typeof value === 'string' ? value : '';
}
