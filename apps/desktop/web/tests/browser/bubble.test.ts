import { describe, expect, it } from 'vitest';
import { browserSuite, type OpenedPage } from './harness';

const suite = browserSuite();

interface Shown {
  visible: string | null;
  word: string;
  live: string | null;
  bars: string;
  heights: string[];
  line: string;
}

async function openBubble(): Promise<OpenedPage> {
  const o = await suite.open({
    label: 'bubble',
    commands: { dictation_paused: { value: false } },
  });
  await o.waitForCall('dictation_paused');
  return o;
}

function shown(o: OpenedPage): Promise<Shown> {
  return o.page.evaluate(() => {
    const bubble = document.querySelector('.bubble')!;
    const bars = [...bubble.querySelectorAll('.meter span')] as HTMLElement[];
    return {
      visible: bubble.getAttribute('data-visible'),
      word: bubble.querySelector('.bubble-state')!.textContent ?? '',
      live: bubble.querySelector('.bubble-dot')!.getAttribute('data-live'),
      bars: bars.map((b) => (b.getAttribute('data-on') === 'true' ? '#' : '.')).join(''),
      heights: bars.map((b) => b.style.height),
      line: bubble.querySelector('.bubble-text')!.textContent ?? '',
    };
  });
}

async function send(o: OpenedPage, ...events: object[]) {
  for (const e of events) await o.emit('dictation', e);
  await o.page.waitForFunction(() => true);
}

const RELEASE = 'Suelte las teclas para terminar';
const WAIT = 'El texto aparece en un momento donde está el cursor';
const BUSY = 'Espere un momento: se está transcribiendo el dictado anterior.';
const OFFLINE = 'Sin conexión a internet: no se pudo transcribir. Revise su conexión y dicte de nuevo.';

describe('bubble moments', () => {
  it('follows a dictation from a fresh page to the next one', async () => {
    const o = await openBubble();
    const steps: [string, object[], Omit<Shown, 'heights'>][] = [
      ['fresh page', [], { visible: 'false', word: 'Escuchando', live: 'false', bars: '.....', line: RELEASE }],
      ['listening', [{ kind: 'listening', device: 'm' }, { kind: 'level', value: 0.1 }],
        { visible: 'true', word: 'Escuchando', live: 'true', bars: '###..', line: RELEASE }],
      ['provisional', [{ kind: 'provisional', text: 'dolor torácico' }],
        { visible: 'true', word: 'Escuchando', live: 'true', bars: '###..', line: 'dolor torácico' }],
      ['transcribing', [{ kind: 'provisional', text: '' }, { kind: 'transcribing' }],
        { visible: 'true', word: 'Transcribiendo…', live: 'false', bars: '.....', line: WAIT }],
      ['busy while transcribing', [{ kind: 'busy' }],
        { visible: 'true', word: 'Aviso', live: 'false', bars: '.....', line: BUSY }],
      ['stopped after a notice keeps it', [{ kind: 'stopped' }],
        { visible: 'true', word: 'Aviso', live: 'false', bars: '.....', line: BUSY }],
      ['the next listening clears the notice', [{ kind: 'listening', device: 'm' }],
        { visible: 'true', word: 'Escuchando', live: 'true', bars: '.....', line: RELEASE }],
      ['a notice while listening keeps the dot and meter', [{ kind: 'level', value: 1 }, { kind: 'cloudFailed', reason: 'sinConexion' }],
        { visible: 'true', word: 'Aviso', live: 'true', bars: '#####', line: OFFLINE }],
      ['stopped then listening then stopped without a notice',
        [{ kind: 'stopped' }, { kind: 'listening', device: 'm' }, { kind: 'stopped' }],
        { visible: 'false', word: 'Escuchando', live: 'false', bars: '.....', line: RELEASE }],
    ];
    for (const [name, events, expected] of steps) {
      await send(o, ...events);
      const { heights, ...rest } = await shown(o);
      expect(rest, name).toEqual(expected);
      expect(heights).toEqual(['6px', '9px', '12px', '15px', '18px']);
    }
  });

  it('lights bars by level and none for a level that is not a number', async () => {
    const o = await openBubble();
    await send(o, { kind: 'listening', device: 'm' });
    const table: [unknown, string][] = [
      [0.002, '.....'], [0.003, '#....'], [0.027, '##...'], [0.075, '###..'], [0.1, '###..'],
      [0.147, '####.'], [0.243, '#####'], [1, '#####'], ['alto', '.....'], [null, '.....'],
    ];
    for (const [value, bars] of table) {
      await send(o, { kind: 'level', value });
      expect((await shown(o)).bars, String(value)).toBe(bars);
    }
  });

  it('cuts a long provisional text to its last 110 units without half an emoji', async () => {
    const o = await openBubble();
    const tail = 'b'.repeat(109);
    await send(o, { kind: 'listening', device: 'm' }, { kind: 'provisional', text: `inicio 😀${tail}` });
    expect((await shown(o)).line).toBe(`…${tail}`);
    await send(o, { kind: 'provisional', text: `x${'a'.repeat(110)}` });
    expect((await shown(o)).line).toBe(`…${'a'.repeat(110)}`);
  });
});
