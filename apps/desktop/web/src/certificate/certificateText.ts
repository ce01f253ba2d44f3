// The AI-use certificate as generated from the program's facts and today's date.
import { providerLegalName } from '../provider';

export const defaultModelName = 'GPT-4o Transcribe (OpenAI)';

const dateFormat = new Intl.DateTimeFormat('es-CO', { day: 'numeric', month: 'long', year: 'numeric' });

/** "3 de marzo de 2025". */
export function certificateDate(date: Date): string {
  return dateFormat.format(date);
}

export interface CertificateFacts {
  appName: string;
  version: string;
  modelName: string;
  localCorrection: boolean;
  date: string;
}

export function certificateText({ appName, version, modelName, localCorrection, date }: CertificateFacts): string {
  return [
    'CONSTANCIA DE USO DE INTELIGENCIA ARTIFICIAL',
    '',
    `Herramienta: ${appName}, versión ${version}, aplicación de dictado por voz.`,
    `Modelo: transcripción automática del habla ${modelName}${
      localCorrection ? ' y corrección ortográfica local (LanguageTool, software libre)' : ''
    }.`,
    `Proveedor de la herramienta: ${providerLegalName} (${appName}). Proveedor del modelo: OpenAI.`,
    `Fecha de uso: ${date}.`,
    '',
    'Alcance: la herramienta convirtió en texto lo que el autor dictó y corrigió la ortografía, la puntuación y el formato de números. No generó contenido, argumentos, citas ni decisiones. El texto fue revisado por el autor, quien responde por su contenido.',
    '',
    'Procesamiento: el audio se envió cifrado a OpenAI, a través del servidor del proveedor de la herramienta, solo para transcribirlo; ni el audio ni el texto se almacenaron. La corrección se hizo en el equipo del autor.',
    '',
    'Esta constancia se deja en atención al Acuerdo PCSJA24-12243 del Consejo Superior de la Judicatura.',
  ].join('\n');
}

export type WriteState = 'idle' | 'armed' | 'written' | 'focusOnApp' | 'failed';

/** The write state after a "dictation" payload; payloads not about the certificate change nothing. */
export function certificateWriteState(state: WriteState, payload: unknown): WriteState {
  if (typeof payload !== 'object' || payload === null) return state;
  const p = payload as Record<string, unknown>;
  if (p.constancia !== true) return state;
  switch (p.kind) {
    case 'textArmed':
      return p.armed === true ? 'armed' : 'idle';
    case 'textWritten':
      return 'written';
    case 'textRefused':
      return p.reason === 'focusOnApp' ? 'focusOnApp' : 'failed';
    default:
      return state;
  }
}
