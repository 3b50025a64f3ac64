export { MarketSection } from './MarketSection';
export { MarketCard } from './MarketCard';
