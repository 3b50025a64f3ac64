// The component kit. Named exports only, so a page pulls in just the pieces it imports (and
// only their style sheets; GSAP comes along with Loading alone). The fonts are a module of
// their own: the app calls declareKitFonts from '@/kit/fonts' once.
export { Button } from './button/Button';
export type { ButtonProps, ButtonType, ButtonSize } from './button/Button';
export { Card } from './card/Card';
export type { CardProps } from './card/Card';
export { Cursor } from './cursor/Cursor';
export type { CursorProps } from './cursor/Cursor';
export { FilePicker } from './filepicker/FilePicker';
export type { FilePickerProps } from './filepicker/FilePicker';
export { Input } from './input/Input';
export type { InputProps } from './input/Input';
export { Title } from './title/Title';
export type { TitleProps } from './title/Title';
export { Modal } from './modal/Modal';
export type { ModalProps } from './modal/Modal';
export { keepReachableAttribute } from './modal/reachable';
export { Radio } from './radio/Radio';
export type { RadioProps, RadioOption } from './radio/Radio';
export { Select } from './select/Select';
export type { SelectProps, SelectOption } from './select/Select';
export { Switch } from './switch/Switch';
export type { SwitchProps } from './switch/Switch';
export { Divider } from './divider/Divider';
export type { DividerProps, DividerType } from './divider/Divider';
export { Icon, iconNames } from './icon/Icon';
export type { IconProps, IconName } from './icon/Icon';
export { Image } from './image/Image';
export type { ImageProps } from './image/Image';
export { Skeleton } from './skeleton/Skeleton';
export type { SkeletonProps } from './skeleton/Skeleton';
export { Tag } from './tag/Tag';
export type { TagProps, TagVariant } from './tag/Tag';
export { Loading } from './loading/Loading';
export type { LoadingProps } from './loading/Loading';
export { namedColors, isNamedColor } from './colors';
export { focusWithMark } from './util';
export type { NamedColor } from './colors';
