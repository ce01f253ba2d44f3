// What the page says about a downloadable component (the speaker models, the grammar
// server) while it downloads and after a download failed.
import type { ComponentStatus } from '../bridge/types';
import { formatSizeProgress } from '../format';

const clock = new Intl.DateTimeFormat('es-CO', { hour: '2-digit', minute: '2-digit', hour12: false });

/** "Próximo intento a las 14:05." when the download is tried again by itself, else "". */
export function retryText(retryAt: number | null | undefined): string {
  if (typeof retryAt !== 'number' || !Number.isFinite(retryAt)) return '';
  return `Próximo intento a las ${clock.format(new Date(retryAt))}.`;
}

/**
 * The failure of the download of `what` ("los modelos de voces"), its reason and when it
 * is tried again; undefined unless the status is failed.
 */
export function downloadFailedText(what: string, status: ComponentStatus): string | undefined {
  if (status.kind !== 'failed') return undefined;
  return [`No se pudo descargar ${what}: ${status.reason}`, retryText(status.retryAt)]
    .filter((part) => part !== '')
    .join(' ');
}

/** "12 de 150 MB (8 %)" while it downloads; undefined otherwise. */
export function downloadProgressText(status: ComponentStatus): string | undefined {
  return status.kind === 'downloading' ? formatSizeProgress(status.done, status.total) : undefined;
}
