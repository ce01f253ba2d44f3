import { errorText } from './native';
import { isObject, textField } from './types';

export interface MicTestState {
  running: boolean;
  device: string;
  level: number;
  peak: number;
  failed: string;
  done: boolean;
}

export const initialMicTestState: MicTestState = {
  running: false,
  device: '',
  level: 0,
  peak: 0,
  failed: '',
  done: false,
};

export const startedMicTestState: MicTestState = { ...initialMicTestState, running: true };

function numberField(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** The test's value after one "mic-test" payload; other kinds change nothing. */
export function applyMicTestEvent(state: MicTestState, payload: unknown): MicTestState {
  if (!isObject(payload)) return state;
  switch (payload.kind) {
    case 'device':
      return { ...state, device: textField(payload.name) };
    case 'level': {
      const value = numberField(payload.value);
      return { ...state, level: value, peak: Math.max(state.peak, value) };
    }
    case 'done':
      return {
        ...state,
        running: false,
        done: true,
        level: 0,
        peak: Math.max(state.peak, numberField(payload.peak)),
      };
    case 'failed':
      return { ...state, running: false, failed: textField(payload.reason) };
    default:
      return state;
  }
}

export function micTestRejected(state: MicTestState, error: unknown): MicTestState {
  return { ...state, running: false, failed: errorText(error) };
}
