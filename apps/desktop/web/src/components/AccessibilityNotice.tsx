import { SettingsButton } from './SettingsButton';

/** Shown while the engine reports that it needs the accessibility permission. */
export function AccessibilityNotice() {
  return (
    <>
      <p className="message" data-tone="error" role="alert">
        Norquill necesita permiso para escuchar el atajo y escribir en sus documentos. Abra
        Accesibilidad y active Norquill. Si ya aparece activado y no funciona, selecciónelo, quítelo
        con el botón «−» y agréguelo de nuevo con «+» desde la carpeta Aplicaciones.
      </p>
      <SettingsButton command="open_accessibility_settings">Abrir Accesibilidad</SettingsButton>
    </>
  );
}
