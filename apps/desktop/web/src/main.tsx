// Page start: the window's label picks the root component; the two floating windows
// mark the document so that the style sheet paints no background of its own.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { windowLabel } from './bridge/native';
import { isFloating, rootForLabel } from './routing';
import './styles/fonts.css';
import './styles/style.css';
import { DictationBubble } from './bubble/DictationBubble';
import { MainShell } from './shell/MainShell';
import { ReviewOverlay } from './review/ReviewOverlay';

const root = rootForLabel(windowLabel());
if (isFloating(root)) document.documentElement.setAttribute('data-floating', 'true');

const views = { main: MainShell, bubble: DictationBubble, review: ReviewOverlay };
const View = views[root];

const element = document.getElementById('root');
if (element) {
  createRoot(element).render(
    <StrictMode>
      <View />
    </StrictMode>,
  );
}
