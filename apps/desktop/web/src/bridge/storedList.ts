// A list that lives on the native side (the personal dictionary, the templates): loaded
// once, then changed only by whole-list saves whose answers replace the copy drawn.
// Changes run one after another: each builds its new list from the answer of the save
// before it, so a quick second change never drops the first one.
import { useEffect, useRef, useState } from 'react';
import { errorText } from './native';

export type SaveOutcome<T> = { ok: true; list: T[] } | { ok: false; error: string };

export interface StoredList<T> {
  /** The list as last stored; null until loaded. */
  list: T[] | null;
  /**
   * Queues a change. When its turn comes, `build` gets the stored list and returns the
   * new list to save (or null to save nothing); `done` then gets the outcome.
   */
  change(build: (current: T[]) => T[] | null | Promise<T[] | null>, done: (outcome: SaveOutcome<T>) => void): void;
}

export function useStoredList<T>(load: () => Promise<T[]>, save: (list: T[]) => Promise<T[]>): StoredList<T> {
  const [list, setList] = useState<T[] | null>(null);
  const current = useRef<T[] | null>(null);
  const queue = useRef<Promise<void>>(Promise.resolve());
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    const apply = (loaded: T[]) => {
      if (!alive.current) return;
      current.current = loaded;
      setList(loaded);
    };
    queue.current = load().then(
      (answer) => apply(Array.isArray(answer) ? answer : []),
      () => apply([]),
    );
    return () => {
      alive.current = false;
    };
  }, []);

  const change: StoredList<T>['change'] = (build, done) => {
    queue.current = queue.current.then(async () => {
      if (!alive.current || current.current === null) return;
      const next = await build(current.current);
      if (next === null || !alive.current) return;
      let outcome: SaveOutcome<T>;
      try {
        const stored = await save(next);
        outcome = { ok: true, list: Array.isArray(stored) ? stored : [] };
      } catch (error) {
        outcome = { ok: false, error: errorText(error) };
      }
      if (!alive.current) return;
      if (outcome.ok) {
        current.current = outcome.list;
        setList(outcome.list);
      }
      done(outcome);
    }).catch(() => {});
  };

  return { list, change };
}
