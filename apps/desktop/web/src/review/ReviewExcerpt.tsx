import type { ReactNode } from 'react';
import type { ReviewItem } from '../bridge/types';
import { excerptRanges, termKindLabels } from './reviewModel';

const kindLabel = new Map(termKindLabels);

/** The typed text, or the sentences and lines of it that hold terms, with the terms marked. */
export function ReviewExcerpt({ text, items }: { text: string; items: ReviewItem[] }) {
  const points = Array.from(text);
  const sorted = items.slice().sort((a, b) => a.startChar - b.startChar);
  const part = (a: number, b: number) => points.slice(a, b).join('');
  const nodes: ReactNode[] = [];
  excerptRanges(points, items).forEach(([a, b], k) => {
    if (k > 0) nodes.push(<span key={`gap${k}`}> … </span>);
    let o = a;
    sorted.forEach((item, j) => {
      if (item.startChar < o || item.endChar > b) return;
      if (item.startChar > o) nodes.push(<span key={`${k}-${j}-t`}>{part(o, item.startChar)}</span>);
      nodes.push(
        <mark key={`${k}-${j}-m`} className="review-term" data-kind={item.kind}>
          {part(item.startChar, item.endChar)}
          <span className="sr-only">{` (${kindLabel.get(item.kind) ?? ''})`}</span>
        </mark>,
      );
      o = item.endChar;
    });
    if (o < b) nodes.push(<span key={`${k}-end`}>{part(o, b).trimEnd()}</span>);
  });
  return <p className="review-text">{nodes}</p>;
}
