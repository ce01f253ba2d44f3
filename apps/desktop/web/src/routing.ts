/** Which root a window's label mounts; anything but the two floating windows is the main one. */
export type WindowRoot = 'main' | 'bubble' | 'review';

export function rootForLabel(label: string | undefined): WindowRoot {
  if (label === 'bubble') return 'bubble';
  if (label === 'review') return 'review';
  return 'main';
}

export function isFloating(root: WindowRoot): boolean {
  return root !== 'main';
}
