import { z } from 'zod';

// zod registers its English texts on the first schema built unless a locale is already set; a
// locale that answers nothing leaves every rule without its own message at "Invalid input".
// Schemas import `z` from here so this runs before any of them is built.
z.config({ localeError: () => undefined });

export { z };
