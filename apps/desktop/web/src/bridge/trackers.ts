// Trackers: each mirrors one native state inside the component that calls it. A
// tracker listens first and asks for its snapshot once the listener is registered;
// events and the answer are applied in arrival order. Failed registrations and
// snapshots are ignored: the value stays as the initial value and the events left it.
import { useCallback, useState } from 'react';
import { applyDictationEvent, initialDictationState, isEngineEvent } from './dictationState';
import type { DictationState } from './dictationState';
import {
  applyMicTestEvent,
  initialMicTestState,
  micTestRejected,
  startedMicTestState,
} from './microphoneTest';
import type { MicTestState } from './microphoneTest';
import { invoke } from './native';
import { useEventSubscription } from './subscription';
import { isObject } from './types';
import type { ComponentStatus, DictationEvent, SpellingState, UpdateStatus } from './types';

const ignore = () => {};

export function trackDictationState(): DictationState {
  const [state, setState] = useState(initialDictationState);
  useEventSubscription<unknown>(
    'dictation',
    (payload) => setState((s) => applyDictationEvent(s, payload)),
    () => {
      invoke<unknown>('dictation_paused').then(
        (paused) => setState((s) => ({ ...s, paused: paused === true })),
        ignore,
      );
    },
  );
  return state;
}

export function trackSpellingState(): SpellingState {
  const [state, setState] = useState<SpellingState>('off');
  const apply = (value: unknown) => {
    if (typeof value === 'string') setState(value as SpellingState);
  };
  useEventSubscription<unknown>('spelling', apply, () => {
    invoke<unknown>('spelling_state').then(apply, ignore);
  });
  return state;
}

export function trackEngineStatus(): DictationEvent {
  const [state, setState] = useState<DictationEvent>({ kind: 'engineLoading' });
  useEventSubscription<unknown>(
    'dictation',
    (payload) => {
      if (isEngineEvent(payload)) setState(payload);
    },
    () => {
      invoke<unknown>('engine_status').then((answer) => {
        if (isObject(answer) && typeof answer.kind === 'string') setState(answer as DictationEvent);
      }, ignore);
    },
  );
  return state;
}

export function trackMicrophoneTest(): [MicTestState, () => void] {
  const [state, setState] = useState(initialMicTestState);
  useEventSubscription<unknown>('mic-test', (payload) =>
    setState((s) => applyMicTestEvent(s, payload)),
  );
  const startMicrophoneTest = useCallback(() => {
    setState(startedMicTestState);
    invoke('test_microphone').catch((error: unknown) =>
      setState((s) => micTestRejected(s, error)),
    );
  }, []);
  return [state, startMicrophoneTest];
}

function isComponentStatus(value: unknown): value is ComponentStatus {
  return isObject(value) && typeof value.kind === 'string';
}

export function trackComponentStatus(name: string): ComponentStatus {
  const [state, setState] = useState<ComponentStatus>({ kind: 'waiting' });
  useEventSubscription<unknown>(
    'componentes',
    (payload) => {
      if (Array.isArray(payload) && payload[0] === name && isComponentStatus(payload[1])) {
        setState(payload[1]);
      }
    },
    () => {
      invoke<unknown>('components_progress').then((answer) => {
        if (isObject(answer) && isComponentStatus(answer[name])) setState(answer[name]);
      }, ignore);
    },
    name,
  );
  return state;
}

export function trackUpdateStatus(): [UpdateStatus, () => void] {
  const [state, setState] = useState<UpdateStatus>({ kind: 'upToDate' });
  const apply = (value: unknown) => {
    if (isObject(value) && typeof value.kind === 'string') setState(value as UpdateStatus);
  };
  useEventSubscription<unknown>('update', apply, () => {
    invoke<unknown>('update_state').then(apply, ignore);
  });
  const installUpdate = useCallback(() => {
    invoke('install_update').catch(ignore);
  }, []);
  return [state, installUpdate];
}
