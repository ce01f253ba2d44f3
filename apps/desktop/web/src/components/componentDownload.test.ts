import { describe, expect, it } from 'vitest';
import type { ComponentStatus } from '../bridge/types';
import { accentLine } from '../screens/home/homeLines';
import { downloadFailedText, downloadProgressText, retryText } from './componentDownload';

const failed: ComponentStatus = {
  kind: 'failed',
  reason: 'El servidor de Norquill respondió con el error 500 al pedir la lista de descargas. Se reintenta solo.',
  retryAt: new Date(2026, 11, 18, 14, 5).getTime(),
};

describe('component downloads', () => {
  // A failed download never reads as one still in progress: it says why and when next.
  it.each<[ComponentStatus, string | undefined, string | undefined]>([
    [failed, `No se pudo descargar los modelos de voces: ${failed.reason} Próximo intento a las 14:05.`, undefined],
    [{ kind: 'failed', reason: 'No está disponible para descargar.', retryAt: null }, 'No se pudo descargar los modelos de voces: No está disponible para descargar.', undefined],
    [{ kind: 'downloading', done: 1_048_576, total: 10_485_760 }, undefined, '1 de 10 MB (10 %)'],
    [{ kind: 'waiting' }, undefined, undefined],
    [{ kind: 'ready' }, undefined, undefined],
  ])('%j', (status, failure, progress) => {
    expect(downloadFailedText('los modelos de voces', status)).toBe(failure);
    expect(downloadProgressText(status)).toBe(progress);
  });

  it('gives no time for a retry that nothing schedules', () => {
    expect(retryText(undefined)).toBe('');
    expect(retryText(Number.NaN)).toBe('');
  });

  it.each<[ComponentStatus | undefined, string, string]>([
    [failed, 'error', 'Tildes por contexto: no se pudo descargar'],
    [{ kind: 'downloading', done: 0, total: 157_286_400 }, 'pending', 'Tildes por contexto: descargando 0 de 150 MB (0 %)'],
    [{ kind: 'waiting' }, 'pending', 'Tildes por contexto: descargando…'],
    [undefined, 'pending', 'Tildes por contexto: descargando…'],
  ])('the accent line while the grammar server downloads: %j', (grammar, state, text) => {
    expect(accentLine('downloading', grammar)).toEqual({ state, text });
  });
});
