// The one user-agent test of the page and the texts and key caps it switches. This
// build runs on Linux: where a text names a place on the desktop, it names the Linux
// desktop's (the panel's system tray, the desktop's sound settings).

export const isMac: boolean =
  typeof navigator !== 'undefined' && /mac/i.test(navigator.userAgent ?? '');

export const shortcutLabel = isMac ? 'Control + Opción' : 'Ctrl + Windows';

export const platformName = isMac ? 'macOS' : 'Linux';

export const elevatedNotice = isMac
  ? 'No se pudo escribir en ese programa.'
  : 'Ese programa corre como otro usuario (root): no se escribe en él. Ábralo sin sudo.';

/** Where the program's menu with "Salir" is, inside "Cierre Norquill (… › Salir)". */
export const trayPlace = isMac ? 'menú de Norquill en la barra de menús' : 'ícono de la bandeja del sistema';

export const pausedHint = isMac
  ? 'Reactívelo desde el menú de Norquill en la barra de menús (arriba a la derecha).'
  : 'Reactívelo desde el ícono de Norquill en la bandeja del sistema del panel.';

export const microphoneRefused = isMac
  ? 'macOS no dejó abrir el micrófono. Permita el acceso al micrófono para Norquill y vuelva a probar.'
  : 'El sistema no dejó abrir el micrófono. Revise en la configuración de sonido del escritorio que el micrófono esté activo y vuelva a probar.';

/** The address that the engine failure texts ask the user to write to. */
export const supportEmail = 'soporte@norquill.example';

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

/** The engine failure text of the home screen and the wizard; the native reason stays out. */
export const engineFailedText = `No se pudo preparar el atajo de dictado. Cierre Norquill (${trayPlace} › Salir) y vuelva a abrirlo; si sigue igual, escriba a ${supportEmail}.`;
