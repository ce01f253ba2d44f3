import { elevatedNotice, shortcutLabel } from '../platform';
import { isObject, textField, type DictationEvent } from './types';

export interface DictationState {
  microphone: 'unknown' | 'ok' | 'failed';
  microphoneDetail: string;
  listening: boolean;
  transcribing: boolean;
  paused: boolean;
  level: number;
  provisional: string;
  notice: string;
}

export const initialDictationState: DictationState = {
  microphone: 'unknown',
  microphoneDetail: '',
  listening: false,
  transcribing: false,
  paused: false,
  level: 0,
  provisional: '',
  notice: '',
};

/** The kinds of the "dictation" event that describe the speech engine. */
export const engineKinds = [
  'engineDownloading',
  'engineLoading',
  'engineReady',
  'engineFailed',
  'permissionNeeded',
] as const;

export function isEngineEvent(payload: unknown): payload is DictationEvent {
  return (
    isObject(payload) &&
    typeof payload.kind === 'string' &&
    (engineKinds as readonly string[]).includes(payload.kind)
  );
}

/** The dictation state after one "dictation" payload; kinds it does not know change nothing. */
export function applyDictationEvent(state: DictationState, payload: unknown): DictationState {
  if (!isObject(payload)) return state;
  switch (payload.kind) {
    case 'microphoneFailed':
      return {
        ...state,
        microphone: 'failed',
        microphoneDetail: textField(payload.reason),
        listening: false,
        notice:
          'No se pudo abrir el micrófono. Revise que esté conectado y que Norquill tenga permiso para usarlo.',
      };
    case 'listening':
      return {
        ...state,
        microphone: 'ok',
        microphoneDetail: textField(payload.device),
        listening: true,
        transcribing: false,
        provisional: '',
        notice: '',
        level: 0,
      };
    case 'level':
      return { ...state, level: typeof payload.value === 'number' && Number.isFinite(payload.value) ? payload.value : 0 };
    case 'provisional':
      return { ...state, provisional: textField(payload.text) };
    case 'transcribing':
      return { ...state, listening: false, transcribing: true, level: 0 };
    case 'noVoice':
      return { ...state, notice: 'No se oyó voz: no se transcribió nada.' };
    case 'cloudFailed':
      return {
        ...state,
        notice:
          payload.reason === 'sinConexion'
            ? 'Sin conexión a internet: no se pudo transcribir. Revise su conexión y dicte de nuevo.'
            : 'El servicio de transcripción no respondió. Dicte de nuevo en unos segundos.',
      };
    case 'updateRequired':
      return {
        ...state,
        notice:
          'Esta versión de Norquill ya no funciona: instale la nueva con «Actualizar ahora», en Inicio.',
      };
    case 'busy':
      return { ...state, notice: 'Espere un momento: se está transcribiendo el dictado anterior.' };
    case 'focusLost':
      return {
        ...state,
        notice: `No se pudo escribir donde dictó (¿cambió de ventana?): el texto quedó listo. Haga clic donde lo quiere y oprima ${shortcutLabel} para escribirlo.`,
      };
    case 'microphoneLost':
      return {
        ...state,
        microphone: 'failed',
        notice: 'Se desconectó el micrófono. Se transcribe lo que alcanzó a grabarse.',
      };
    case 'elevated':
      return { ...state, notice: elevatedNotice };
    case 'wordsOmitted': {
      const count = typeof payload.count === 'number' ? payload.count : 0;
      return {
        ...state,
        notice:
          count === 1
            ? 'Se omitió 1 palabra que no coincide con el audio'
            : `Se omitieron ${count} palabras que no coinciden con el audio`,
      };
    }
    case 'textRefused':
      if (payload.constancia === true) return state;
      return {
        ...state,
        notice:
          payload.reason === 'focusOnApp'
            ? `El cursor estaba en Norquill: el texto sigue listo. Haga clic donde lo quiere y oprima ${shortcutLabel}.`
            : 'No se pudo escribir el dictado que estaba listo. Lo puede ver en Diccionario › Corregir el último dictado.',
      };
    case 'stopped':
      return { ...state, listening: false, transcribing: false, level: 0, provisional: '' };
    case 'paused':
      return { ...state, paused: payload.paused === true };
    default:
      return state;
  }
}
