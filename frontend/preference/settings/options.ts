// The choice lists of the cat and general sections.

import type { SelectOption } from '@/kit';

const percent = (n: number): SelectOption => ({ key: String(n), label: `${n}%` });
const seconds = (n: number): SelectOption => ({ key: String(n), label: `${n}s` });

export const windowSizeOptions: readonly SelectOption[] = [50, 75, 100, 125, 150, 200, 250, 300].map(percent);
export const opacityOptions: readonly SelectOption[] = [25, 40, 50, 60, 75, 85, 100].map(percent);
export const hideDelayOptions: readonly SelectOption[] = [0, 0.5, 1, 1.5, 2, 3, 4, 5].map(seconds);

/**
 * The key of the option nearest to `value`; a tie keeps the earlier option, and a value that is
 * not a number the first. Only what is shown: the stored number stays as it is.
 */
export function nearestOptionKey(value: number, options: readonly SelectOption[]): string {
  let answer = options.length > 0 ? options[0].key : String(value);
  let best = Infinity;
  for (const option of options) {
    const distance = Math.abs(Number(option.key) - value);
    if (distance < best) {
      best = distance;
      answer = option.key;
    }
  }
  return answer;
}
