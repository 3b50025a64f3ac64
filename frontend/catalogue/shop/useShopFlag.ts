// Whether a credits shop is open: the one flag of each place that opens its own shop (the
// preference page, the profile's credits card, the create-cat dialog).

import { useCallback, useState } from 'react';

export function useShopFlag() {
  const [shopOpen, setShopOpen] = useState(false);
  const openShop = useCallback(() => setShopOpen(true), []);
  const closeShop = useCallback(() => setShopOpen(false), []);
  return { shopOpen, openShop, closeShop };
}
