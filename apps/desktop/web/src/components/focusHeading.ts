/**
 * Puts the keyboard focus on the first-level heading inside `container`, so that a
 * screen reader reads where the user has arrived and Tab goes on from there. The
 * heading takes the focus from scripts only, never from Tab.
 */
export function focusHeading(container: HTMLElement | null): void {
  const heading = container?.querySelector<HTMLElement>('h1');
  if (!heading) return;
  heading.tabIndex = -1;
  heading.focus();
}
