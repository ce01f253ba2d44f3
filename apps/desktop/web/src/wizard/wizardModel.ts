import type { MicTestState } from '../bridge/microphoneTest';
import type { DictationEvent } from '../bridge/types';

export const stepTitles = ['Idioma', 'Micrófono', 'Motor de voz', 'Especialidad', 'Prueba'] as const;

/** The test heard the user: it ended with a peak strictly above 0.01. */
export function microphoneConfirmed(test: Pick<MicTestState, 'done' | 'peak'>): boolean {
  return test.done && test.peak > 0.01;
}

/** Only the engine step holds the user, and only while the engine is still loading. */
export function forwardAllowed(step: number, engine: DictationEvent): boolean {
  return step !== 2 || engine.kind !== 'engineLoading';
}

export function forwardLabel(step: number, confirmed: boolean): string {
  if (step === stepTitles.length - 1) return 'Empezar a usar';
  if (step === 1 && !confirmed) return 'Omitir por ahora';
  return 'Continuar';
}

export function stepState(index: number, current: number): 'done' | 'current' | 'todo' {
  if (index < current) return 'done';
  return index === current ? 'current' : 'todo';
}
