const BARS = 5;

/** Lit bars for an RMS level: √(level ÷ 0.3) × 5 rounded half up, at most five. */
export function litBars(level: number): number {
  if (!(level > 0)) return 0;
  // The small allowance keeps the table's exact levels (0.027, 0.075…) on their step
  // despite the rounding of the division.
  return Math.min(BARS, Math.floor(Math.sqrt(level / 0.3) * BARS + 0.5 + 1e-9));
}

/** The five-bar microphone meter of the bubble; bar i is 6 + 3·i pixels high. */
export function BubbleMeter({ level }: { level: number }) {
  const lit = litBars(level);
  return (
    <div className="meter" aria-hidden="true">
      {Array.from({ length: BARS }, (_, i) => (
        <span key={i} data-on={i < lit ? 'true' : 'false'} style={{ height: `${6 + 3 * i}px` }} />
      ))}
    </div>
  );
}
