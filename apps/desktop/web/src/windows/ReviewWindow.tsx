import { useState } from 'react';
import { useEventSubscription } from '../bridge/subscription';
import { isObject, textField } from '../bridge/types';

// The review window's root: follows the "review" event; it takes no input.
export function ReviewWindow() {
  const [text, setText] = useState('');
  useEventSubscription<unknown>('review', (payload) => {
    if (isObject(payload)) setText(textField(payload.text));
  });
  return (
    <div className="review" data-view="review">
      {text ? <p className="review-text">{text}</p> : null}
    </div>
  );
}
