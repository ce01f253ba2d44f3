import { useLayoutEffect, useRef, type RefObject } from 'react';
import { focusHeading } from './focusHeading';

/**
 * When `state` changes and the control that had the focus went away with the old state
 * (the focus fell to the page's body), the focus lands on `landing`, or on the screen's
 * heading when `landing` is not drawn either.
 */
export function useFocusLanding(state: string, landing: RefObject<HTMLElement | null>): void {
  const previous = useRef(state);
  useLayoutEffect(() => {
    if (previous.current === state) return;
    previous.current = state;
    const focused = document.activeElement;
    if (focused !== null && focused !== document.body) return;
    if (landing.current) landing.current.focus();
    else focusHeading(document.querySelector('main'));
  }, [state, landing]);
}
