// The document's script. In the cat window it holds the app back until the window's first
// picture, made by the document itself, is drawn: the app's start (its script and first render)
// keeps the page busy for a good tenth of a second and would otherwise come before that frame.
// Every other window starts the app at once.
import { firstCatPictureDrawn } from '@/core/desktop/firstPictureMarkup';

void firstCatPictureDrawn().then(() => import('./app/app'));
