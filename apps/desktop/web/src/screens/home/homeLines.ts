// What the home screen's status lines say for each native state.
import type { DictationState } from '../../bridge/dictationState';
import type { ComponentStatus, DictationEvent, SpellingState } from '../../bridge/types';
import { textField } from '../../bridge/types';
import type { DotState } from '../../components/StatusLine';
import { formatSizeProgress } from '../../format';

export interface Line {
  state: DotState;
  text: string;
}

export function microphoneLine(d: Pick<DictationState, 'microphone' | 'microphoneDetail'>): Line {
  switch (d.microphone) {
    case 'ok':
      return { state: 'ok', text: d.microphoneDetail || 'Listo' };
    case 'failed':
      return { state: 'error', text: 'No se pudo abrir' };
    default:
      return { state: 'pending', text: 'Se verifica al dictar' };
  }
}

export function engineLine(engine: DictationEvent): Line {
  switch (engine.kind) {
    case 'engineReady':
      return { state: 'ok', text: `Listo: ${textField(engine.name)}` };
    case 'engineFailed':
      return { state: 'error', text: 'No disponible' };
    case 'permissionNeeded':
      return { state: 'error', text: 'Falta un permiso' };
    default:
      return { state: 'pending', text: 'Preparando…' };
  }
}

const accentLines: Record<SpellingState, Line> = {
  off: { state: 'pending', text: 'Tildes por contexto: apagado' },
  downloading: { state: 'pending', text: 'Tildes por contexto: descargando…' },
  starting: { state: 'pending', text: 'Tildes por contexto: iniciando…' },
  ready: { state: 'ok', text: 'Tildes por contexto activas' },
  unavailable: { state: 'error', text: 'Tildes por contexto: no disponible' },
};

/**
 * The accent line; while the spelling state waits for the grammar component, that
 * component's download says how far it came or that it failed.
 */
export function accentLine(spelling: SpellingState, grammar?: ComponentStatus): Line {
  if (spelling === 'downloading' && grammar?.kind === 'failed') {
    return { state: 'error', text: 'Tildes por contexto: no se pudo descargar' };
  }
  if (spelling === 'downloading' && grammar?.kind === 'downloading') {
    return {
      state: 'pending',
      text: `Tildes por contexto: descargando ${formatSizeProgress(grammar.done, grammar.total)}`,
    };
  }
  return accentLines[spelling] ?? accentLines.off;
}

/** The update bar's width in per cent: 0 without a size, never beyond 100. */
export function updateBarPercent(done: number, total: number): number {
  if (!(total > 0) || !(done > 0)) return 0;
  return Math.min(100, (done / total) * 100);
}
