import { useState, type CSSProperties } from 'react';
import { useEventSubscription } from '../bridge/subscription';
import { isObject, textField, type ReviewItem } from '../bridge/types';
import { ReviewExcerpt } from './ReviewExcerpt';
import { kindLabel, panelPlacement, termKindLabels, warnedItems, warningKindWord } from './reviewModel';

interface Review {
  text: string;
  items: ReviewItem[];
}

// The review window's root: frames around the dictated terms where they stand on the
// screen and one panel about them. It takes no input and invokes nothing.
export function ReviewOverlay() {
  const [review, setReview] = useState<Review>({ text: '', items: [] });
  useEventSubscription<unknown>('review', (payload) => {
    if (!isObject(payload)) return;
    setReview({
      text: textField(payload.text),
      items: Array.isArray(payload.items) ? (payload.items as ReviewItem[]) : [],
    });
  });
  const { text, items } = review;
  // An empty list draws nothing: the root stays, empty.
  if (items.length === 0) return <div data-view="review" />;
  const placement = panelPlacement(items, window.innerWidth, window.innerHeight);
  const kinds = termKindLabels.filter(([kind]) => items.some((item) => item.kind === kind));
  return (
    <div data-view="review">
      <div className="review">
      {items.flatMap((item, i) =>
        item.boxes.map((box, j) => {
          const style: CSSProperties = {
            left: `${box.x - 3}px`,
            top: `${box.y - 2}px`,
            width: `${box.width + 6}px`,
            height: `${box.height + 4}px`,
          };
          return (
            <div key={`${i}-${j}`} className="review-mark" data-kind={item.kind} style={style}>
              {j === 0 ? <span className="review-tag">{kindLabel(item.kind)}</span> : null}
            </div>
          );
        }),
      )}
      <aside className="review-panel" role="status" style={placementStyle(placement)}>
        <h2>Revise antes de guardar</h2>
        <ReviewExcerpt text={text} items={items} />
        <ul className="review-legend">
          {kinds.map(([kind, label]) => (
            <li key={kind} className="review-chip" data-kind={kind}>
              {label}
            </li>
          ))}
        </ul>
        {warnedItems(items).map((item, i) => (
          <p key={i} className="review-warn">
            {'⚠ '}
            <strong>{item.text}</strong>
            {` se confunde con: ${item.confusable.join(', ')}. Confirme el ${warningKindWord(item.kind)}.`}
          </p>
        ))}
        <p className="review-hint">
          <kbd>Esc</kbd> para quitar
        </p>
      </aside>
      </div>
    </div>
  );
}

function placementStyle(placement: ReturnType<typeof panelPlacement>): CSSProperties {
  if ('left' in placement) return { left: `${placement.left}px`, top: `${placement.top}px` };
  return { right: `${placement.right}px`, bottom: `${placement.bottom}px` };
}
