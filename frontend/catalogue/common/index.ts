// What the catalogue's pieces share: the list view and the picture box of the backpack and market
// cards, their style module, and the picture list of a cat (the cards and the gallery).
export { CatListView, LOAD_MORE_PX, type CatListViewProps } from './CatListView';
export { CatNameAndTags, CatPicture, type CatPictureProps } from './CatPicture';
export { clampIndex, galleryPictures, stepIndex, type GalleryPicture } from './galleryPictures';
export { default as cardStyles } from './cards.module.css';
