// Browser test harness: the embedded page served by the asset server (the real files
// and the real content security policy) in Debian's chromium, with a stand-in for the
// shell's bridge whose commands and events each test scripts.
import { spawn, type ChildProcess } from 'node:child_process';
import { createInterface } from 'node:readline';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, expect, inject } from 'vitest';

export interface Server {
  origin: string;
  stop(): void;
}

export async function startServer(): Promise<Server> {
  const binary = process.env.NORQUILL_ASSET_SERVER;
  if (!binary) throw new Error('NORQUILL_ASSET_SERVER names the asset server binary');
  const child: ChildProcess = spawn(binary, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout! });
  const port = await new Promise<number>((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`asset server ended with ${code}`)));
    lines.on('line', (line) => {
      const m = /^PORT (\d+)$/.exec(line);
      if (m) resolve(Number(m[1]));
    });
  });
  return {
    origin: `http://127.0.0.1:${port}`,
    stop: () => {
      child.stdin?.end();
      child.kill();
    },
  };
}

/** Connects to the chromium that the run's global setup launched. */
export function connectBrowser(): Promise<Browser> {
  return chromium.connect(inject('browserEndpoint'));
}

/** How the stand-in bridge answers a command: a value, a rejection, or held until released. */
export type Answer = { value: unknown } | { error: string } | { defer: true };

export interface PageOptions {
  label?: string | null; // null: the bridge gives no label
  commands?: Record<string, Answer>;
  colorScheme?: 'light' | 'dark';
  timezoneId?: string; // e.g. 'America/Bogota'
  fixedTime?: string; // the page's clock stands still at this instant (ISO 8601)
}

export interface OpenedPage {
  page: Page;
  context: BrowserContext;
  problems: string[]; // console errors, page errors and policy violations
  requests: string[];
  calls(): Promise<{ command: string; args: unknown }[]>;
  emit(event: string, payload: unknown): Promise<void>;
  // Answers the oldest held call of the command, or with `latest` the newest one.
  release(command: string, answer: Answer, latest?: boolean): Promise<void>;
  waitForCall(command: string): Promise<void>;
}

// Runs in the page before its own script: the same shape as the shell's bridge, with
// listeners that count only once the registration has been answered.
function standInBridge(setup: { label: string | null; commands: Record<string, Answer> }) {
  type Handler = (e: { event: string; id: number; payload: unknown }) => void;
  const listeners = new Map<number, { event: string; handler: Handler }>();
  const calls: { command: string; args: unknown }[] = [];
  const held = new Map<string, { resolve: (v: unknown) => void; reject: (e: Error) => void }[]>();
  const violations: string[] = [];
  let nextId = 1;
  document.addEventListener('securitypolicyviolation', (e) => {
    violations.push(`${e.violatedDirective} ${e.blockedURI}`);
  });
  const invoke = (command: string, args: unknown = {}) => {
    calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
    if (command === 'plugin:event|listen' || command === 'plugin:event|unlisten') {
      return Promise.resolve((args as { handler?: number }).handler ?? null);
    }
    const answer = setup.commands[command];
    if (!answer) return Promise.reject(new Error(`Comando desconocido: ${command}`));
    if ('value' in answer) return Promise.resolve(answer.value);
    if ('error' in answer) return Promise.reject(new Error(answer.error));
    return new Promise((resolve, reject) => {
      const list = held.get(command) ?? [];
      list.push({ resolve, reject });
      held.set(command, list);
    });
  };
  const listen = async (event: string, handler: Handler) => {
    const id = nextId++;
    await invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: id });
    listeners.set(id, { event, handler });
    return async () => {
      if (listeners.delete(id)) await invoke('plugin:event|unlisten', { event, eventId: id });
    };
  };
  const api: Record<string, unknown> = { invoke, listen };
  if (setup.label !== null) api.label = setup.label;
  Object.defineProperty(window, '__NORQUILL__', { value: Object.freeze(api) });
  Object.defineProperty(window, '__TEST_BRIDGE__', {
    value: {
      calls: () => calls,
      violations: () => violations,
      emit: (event: string, payload: unknown) => {
        for (const [id, entry] of listeners) {
          if (entry.event === event) entry.handler({ event, id, payload });
        }
      },
      release: (command: string, answer: Answer, latest = false) => {
        const list = held.get(command);
        const waiting = latest ? list?.pop() : list?.shift();
        if (!waiting) throw new Error(`no held call of ${command}`);
        if ('value' in answer) waiting.resolve(answer.value);
        else if ('error' in answer) waiting.reject(new Error(answer.error));
      },
    },
  });
}

export async function openPage(
  browser: Browser,
  server: Server,
  options: PageOptions = {},
): Promise<OpenedPage> {
  const context = await browser.newContext({
    colorScheme: options.colorScheme ?? 'light',
    timezoneId: options.timezoneId,
  });
  const page = await context.newPage();
  if (options.fixedTime) await page.clock.setFixedTime(new Date(options.fixedTime));
  const problems: string[] = [];
  const requests: string[] = [];
  page.on('console', (m) => {
    // Chromium asks every site for /favicon.ico; the program's web views do not.
    if (m.location().url.endsWith('/favicon.ico')) return;
    if (m.type() === 'error' || m.type() === 'warning') problems.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page: ${e.message}`));
  page.on('request', (r) => {
    if (!r.url().endsWith('/favicon.ico')) requests.push(r.url());
  });
  await page.addInitScript(standInBridge, {
    label: options.label === undefined ? 'main' : options.label,
    commands: options.commands ?? {},
  });
  const response = await page.goto(`${server.origin}/index.html`);
  if (!response?.ok()) throw new Error('the page did not load');
  const bridge = <T>(fn: string, ...args: unknown[]) =>
    page.evaluate(
      ([name, rest]) =>
        ((window as unknown as { __TEST_BRIDGE__: Record<string, (...a: unknown[]) => unknown> })
          .__TEST_BRIDGE__[name as string](...(rest as unknown[])) as T),
      [fn, args] as const,
    ) as Promise<T>;
  const opened: OpenedPage = {
    page,
    context,
    problems,
    requests,
    calls: () => bridge('calls'),
    emit: (event, payload) => bridge('emit', event, payload),
    release: (command, answer, latest = false) => bridge('release', command, answer, latest),
    waitForCall: (command) =>
      page
        .waitForFunction(
          (c) =>
            (window as unknown as { __TEST_BRIDGE__: { calls(): { command: string }[] } })
              .__TEST_BRIDGE__.calls()
              .some((call) => call.command === c),
          command,
        )
        .then(() => undefined),
  };
  return opened;
}

/** Problems the page reported, policy violations included; a test fails on any. */
export async function pageProblems(opened: OpenedPage): Promise<string[]> {
  const violations = await opened.page.evaluate(
    () => (window as unknown as { __TEST_BRIDGE__: { violations(): string[] } }).__TEST_BRIDGE__.violations(),
  );
  return [...opened.problems, ...violations.map((v) => `policy: ${v}`)];
}

export interface BrowserSuite {
  open(options?: PageOptions): Promise<OpenedPage>;
  origin(): string;
}

/**
 * One asset server and one connection to the run's browser for the test file; every
 * page a test opens is in a fresh context, checked for problems (console errors, policy violations) and closed after it.
 */
export function browserSuite(): BrowserSuite {
  let server: Server | undefined;
  let browser: Browser | undefined;
  let opened: OpenedPage[] = [];
  beforeAll(async () => {
    server = await startServer();
    browser = await connectBrowser();
  });
  afterAll(async () => {
    await browser?.close();
    server?.stop();
  });
  afterEach(async () => {
    const pages = opened;
    opened = [];
    for (const o of pages) {
      expect(await pageProblems(o)).toEqual([]);
      await o.context.close();
    }
  });
  return {
    async open(options = {}) {
      const o = await openPage(browser!, server!, options);
      opened.push(o);
      return o;
    },
    origin: () => server!.origin,
  };
}
