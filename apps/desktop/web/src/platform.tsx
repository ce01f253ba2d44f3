// The one user-agent test of the page and the texts and key caps it switches.

export const isMac: boolean =
  typeof navigator !== 'undefined' && /mac/i.test(navigator.userAgent ?? '');

export const shortcutLabel = isMac ? 'Control + Opción' : 'Ctrl + Windows';

export const platformName = isMac ? 'macOS' : 'Windows';

export const elevatedNotice = isMac
  ? 'No se pudo escribir en ese programa.'
  : 'Ese programa se ejecuta como administrador: abra Norquill también como administrador para dictar en él.';

/** The dictation shortcut as key caps, without a wrapper of its own. */
export function ShortcutKeys() {
  return (
    <>
      <kbd>{isMac ? 'Control' : 'Ctrl'}</kbd>
      {' + '}
      <kbd>{isMac ? 'Opción' : 'Windows'}</kbd>
    </>
  );
}
