import { useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { useEventSubscription } from '../bridge/subscription';
import { isObject, textField, type ReviewItem } from '../bridge/types';
import { ReviewExcerpt } from './ReviewExcerpt';
import { panelPlacement, termKindLabels, warnedItems, warningKindWord } from './reviewModel';

interface Review {
  text: string;
  items: ReviewItem[];
}

// The review window's root: frames around the dictated terms where they stand on the
// screen and one panel about them, beside the frames and never over them. The frames
// carry no label of their own, since a label outside a frame covers the line above it
// or the window's title bar: the panel's legend names the kinds by their colours. It
// takes no input and invokes nothing.
export function ReviewOverlay() {
  const [review, setReview] = useState<Review>({ text: '', items: [] });
  useEventSubscription<unknown>('review', (payload) => {
    if (!isObject(payload)) return;
    setReview({
      text: textField(payload.text),
      items: Array.isArray(payload.items) ? (payload.items as ReviewItem[]) : [],
    });
  });
  // The panel is placed by its drawn size; until it has been measured, by its usual one.
  const panelRef = useRef<HTMLElement>(null);
  const [panel, setPanel] = useState({ width: 440, height: 360 });
  useLayoutEffect(() => {
    const drawn = panelRef.current;
    if (!drawn) return;
    const size = { width: drawn.offsetWidth, height: drawn.offsetHeight };
    if (size.width !== panel.width || size.height !== panel.height) setPanel(size);
  });
  const { text, items } = review;
  // An empty list draws nothing: the root stays, empty.
  if (items.length === 0) return <div data-view="review" />;
  const placement = panelPlacement(items, window.innerWidth, window.innerHeight, panel);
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
            <div key={`${i}-${j}`} className="review-mark" data-kind={item.kind} style={style} />
          );
        }),
      )}
      <aside
        ref={panelRef}
        className="review-panel"
        role="status"
        style={{ left: `${placement.left}px`, top: `${placement.top}px` }}
      >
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
