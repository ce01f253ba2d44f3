import { useEffect, useRef } from 'react';
import { listen } from './native';

/**
 * Follows one event for as long as the component is mounted (or until `key` changes).
 * `onPayload` sees every payload in arrival order; `onRegistered` runs once the shell
 * has registered the listener (the moment to ask for a snapshot). A teardown before
 * the registration completed still removes the handler as soon as it completes.
 * Failed registrations are ignored.
 */
export function useEventSubscription<T>(
  event: string,
  onPayload: (payload: T) => void,
  onRegistered?: () => void,
  key: unknown = undefined,
): void {
  const payloadRef = useRef(onPayload);
  const registeredRef = useRef(onRegistered);
  payloadRef.current = onPayload;
  registeredRef.current = onRegistered;

  useEffect(() => {
    let active = true;
    const registration = listen<T>(event, (e) => {
      if (active) payloadRef.current(e.payload);
    });
    registration.then(
      () => {
        if (active) registeredRef.current?.();
      },
      () => {},
    );
    return () => {
      active = false;
      registration.then(
        (unlisten) => Promise.resolve(unlisten()).catch(() => {}),
        () => {},
      );
    };
  }, [event, key]);
}
