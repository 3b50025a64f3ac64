export { BackpackSection } from './BackpackSection';
export { BackpackCard } from './BackpackCard';
