// Files dropped on the main window. The shell takes the drop itself and sends the
// dropped paths as the "file-drop" event ({kind: "enter" | "over" | "drop" | "leave",
// paths}); the page only passes such paths on to native code. The page's own drag
// events are refused, so that the web view never opens a dropped file itself.
import { useEffect, useRef } from 'react';
import { isObject } from './types';
import { useEventSubscription } from './subscription';

export const fileDropEvent = 'file-drop';

/** The dropped paths of a "file-drop" payload of kind "drop"; none for the other kinds. */
export function droppedPaths(payload: unknown): string[] {
  if (!isObject(payload) || payload.kind !== 'drop' || !Array.isArray(payload.paths)) return [];
  return payload.paths.filter((p): p is string => typeof p === 'string' && p !== '');
}

export function useFileDrop(onDrop: (paths: string[]) => void): void {
  const dropRef = useRef(onDrop);
  dropRef.current = onDrop;
  useEventSubscription<unknown>(fileDropEvent, (payload) => {
    const paths = droppedPaths(payload);
    if (paths.length > 0) dropRef.current(paths);
  });
  useEffect(() => {
    const refuse = (e: DragEvent) => e.preventDefault();
    document.addEventListener('dragover', refuse);
    document.addEventListener('drop', refuse);
    return () => {
      document.removeEventListener('dragover', refuse);
      document.removeEventListener('drop', refuse);
    };
  }, []);
}
