// The states of the recording job ("grabacion") and of the summary job ("resumen"),
// read field by field from what native code sends.
import { isObject } from '../bridge/types';

export type RecordingState =
  | { kind: 'idle' }
  | { kind: 'preparing'; step: string }
  | {
      kind: 'transcribing';
      file: string;
      done: number;
      total: number | null;
      eta: number | null;
      waiting: boolean;
    }
  | ReadyRecording
  // `kept`: the earlier transcript, which a failed or cancelled job leaves in place.
  | { kind: 'failed'; reason: string; kept: ReadyRecording | null }
  | { kind: 'cancelled'; kept: ReadyRecording | null };

export interface ReadyRecording {
  kind: 'ready';
  file: string;
  seconds: number;
  words: number;
  speakers: number;
  stopped: string | null;
  folder: string;
}

export type SummaryState =
  | { kind: 'idle' }
  | { kind: 'downloading' }
  | { kind: 'starting' }
  | { kind: 'working'; step: string; done: number; total: number }
  | { kind: 'ready'; unsupported: string[] }
  | { kind: 'failed'; reason: string };

const text = (v: unknown) => (typeof v === 'string' ? v : '');
const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const optionalNum = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : null);

export function toRecordingState(payload: unknown): RecordingState | undefined {
  if (!isObject(payload)) return undefined;
  switch (payload.kind) {
    case 'idle':
      return { kind: 'idle' };
    case 'cancelled':
      return { kind: 'cancelled', kept: keptRecording(payload.kept) };
    case 'preparing':
      return { kind: 'preparing', step: text(payload.step) };
    case 'transcribing':
      return {
        kind: 'transcribing',
        file: text(payload.file),
        done: num(payload.done),
        total: optionalNum(payload.total),
        eta: optionalNum(payload.eta),
        waiting: payload.waiting === true,
      };
    case 'ready':
      return {
        kind: 'ready',
        file: text(payload.file),
        seconds: num(payload.seconds),
        words: num(payload.words),
        speakers: Math.max(0, Math.floor(num(payload.speakers))),
        stopped: typeof payload.stopped === 'string' ? payload.stopped : null,
        folder: text(payload.folder),
      };
    case 'failed':
      return { kind: 'failed', reason: text(payload.reason), kept: keptRecording(payload.kept) };
    default:
      return undefined;
  }
}

function keptRecording(payload: unknown): ReadyRecording | null {
  const kept = isObject(payload) && payload.kind === 'ready' ? toRecordingState(payload) : undefined;
  return kept?.kind === 'ready' ? kept : null;
}

/** The transcript the screen offers: the ready one, or the one a failed or cancelled job kept. */
export function shownTranscript(recording: RecordingState): ReadyRecording | null {
  if (recording.kind === 'ready') return recording;
  if (recording.kind === 'failed' || recording.kind === 'cancelled') return recording.kept;
  return null;
}

export function toSummaryState(payload: unknown): SummaryState | undefined {
  if (!isObject(payload)) return undefined;
  switch (payload.kind) {
    case 'idle':
    case 'downloading':
    case 'starting':
      return { kind: payload.kind };
    case 'working':
      return {
        kind: 'working',
        step: text(payload.step),
        done: num(payload.done),
        total: num(payload.total),
      };
    case 'ready':
      return {
        kind: 'ready',
        unsupported: Array.isArray(payload.unsupported)
          ? payload.unsupported.filter((u): u is string => typeof u === 'string')
          : [],
      };
    case 'failed':
      return { kind: 'failed', reason: text(payload.reason) };
    default:
      return undefined;
  }
}

/** The summary card's status line while the summary runs. */
export function workingLine(step: string, done: number, total: number): string {
  return total > 1 ? `${step}: parte ${Math.min(done + 1, total)} de ${total}` : `${step}…`;
}

export function recordingBusy(recording: RecordingState, summary: SummaryState): boolean {
  return (
    recording.kind === 'preparing' ||
    recording.kind === 'transcribing' ||
    summary.kind === 'downloading' ||
    summary.kind === 'starting' ||
    summary.kind === 'working'
  );
}
