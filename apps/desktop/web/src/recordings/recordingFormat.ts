// Texts of the recordings screen built from the states that native code sends.
import { formatCount } from '../longWriting/longWriting';
import type { RecordingState } from './recordingState';

export const recordingExtensions = [
  'mp3', 'm4a', 'mp4', 'wav', 'ogg', 'flac', 'aac', 'mkv', 'aiff', 'aif', 'caf', 'm4v', 'mov',
];

/** Minutes rounded half up: "menos de 1 min", "59 min", "1 h 05 min". */
export function formatDuration(seconds: number): string {
  const minutes = Math.floor(seconds / 60 + 0.5);
  if (minutes < 1) return 'menos de 1 min';
  if (minutes < 60) return `${minutes} min`;
  return `${Math.floor(minutes / 60)} h ${String(minutes % 60).padStart(2, '0')} min`;
}

export interface TranscribingProgress {
  done: number;
  total: number | null;
  eta: number | null;
}

export function progressLine({ done, total, eta }: TranscribingProgress): string {
  let line = formatDuration(done);
  if (total) line += ` de ${formatDuration(total)} (${Math.floor((done / total) * 100)} %)`;
  if (eta !== null) line += ` · faltan unos ${formatDuration(eta)}`;
  return line;
}

/** Width of the progress bar, in per cent. */
export function progressWidth(done: number, total: number): number {
  return Math.min(100, (done / total) * 100);
}

export interface ReadyFacts {
  file: string;
  seconds: number;
  words: number;
  speakers: number;
}

export function readyLine({ file, seconds, words, speakers }: ReadyFacts): string {
  let line = `«${file}»: ${formatDuration(seconds)} de grabación, ${formatCount(words)} palabras`;
  if (speakers > 0) line += `, ${speakers} ${speakers === 1 ? 'persona' : 'personas'}`;
  return `${line}.`;
}

export const PREVIEW_LIMIT = 4000;

/** The preview shows at most 4,000 UTF-16 units, then "…". */
export function clipPreview(text: string): string {
  return text.length > PREVIEW_LIMIT ? `${text.slice(0, PREVIEW_LIMIT)}…` : text;
}

/** The file's name without its last extension. */
export function withoutExtension(file: string): string {
  return file.replace(/\.[^.]+$/, '');
}

export type SavedText = 'transcripcion' | 'resumen';

/** The proposed file, in the recording's folder when it is known (the dialog opens there). */
export function saveDialogOptions(which: SavedText, base: string, folder = '') {
  const name = `${base} - ${which === 'resumen' ? 'resumen' : 'transcripción'}.txt`;
  return {
    title: which === 'resumen' ? 'Guardar el resumen' : 'Guardar la transcripción',
    defaultPath: folder ? `${folder.replace(/\/+$/, '')}/${name}` : name,
    filters: [{ name: 'Texto', extensions: ['txt'] }],
  };
}

export const openDialogOptions = {
  title: 'Elegir la grabación',
  multiple: false,
  filters: [{ name: 'Grabaciones de audio o video', extensions: recordingExtensions }],
};

/** One name per speaker; earlier names stay by position. */
export function resizeNames(names: string[], speakers: number): string[] {
  return Array.from({ length: speakers }, (_, i) => names[i] ?? '');
}

/**
 * What the screen's live region says of a job: each step, the progress only in whole
 * tens of per cent (a line read every second would drown everything else), and the end.
 */
export function jobAnnouncement(recording: RecordingState): string {
  switch (recording.kind) {
    case 'idle':
      return '';
    case 'preparing':
      return `${recording.step}…`;
    case 'transcribing': {
      const name = `Transcribiendo «${recording.file}»`;
      if (!recording.total) return name;
      const tens = Math.min(100, Math.floor((recording.done / recording.total) * 10) * 10);
      return `${name}: ${tens} %`;
    }
    case 'ready':
      return `Transcripción lista. ${readyLine(recording)}`;
    case 'failed':
      return `No se pudo transcribir: ${recording.reason}`;
    case 'cancelled':
      return 'Transcripción cancelada.';
  }
}
