import { describe, expect, it } from 'vitest';
import {
  catBubbleTexts,
  pickBubbleText,
  pickNextState,
  stateDwellTime,
  type CatState,
} from '../catStates';

describe('cat states', () => {
  it.each([
    ['cute', 0, 4000],
    ['cute', 0.999999, 7999.996],
    ['idle', 0, 8000],
    ['idle', 0.5, 11500],
    ['greet', 0.999999, 14999.993],
  ] as [CatState, number, number][])('dwell time of %s at r=%s is %s ms', (state, r, ms) => {
    expect(stateDwellTime(state, () => r)).toBeCloseTo(ms, 2);
  });

  it.each([
    ['idle', [], 0.3, 'idle'],
    ['cute', ['idle'], 0.9, 'idle'],
    ['idle', ['idle', 'cute'], 0, 'cute'],
    ['idle', ['idle', 'cute'], 0.99, 'cute'],
    ['cute', ['idle', 'cute'], 0.99, 'idle'],
    // A one-shot state is not among the candidates: any of them may follow.
    ['greet', ['idle', 'cute'], 0.99, 'cute'],
    ['greet', ['idle', 'cute'], 0, 'idle'],
  ] as [CatState, CatState[], number, CatState][])('after %s among %j (r=%s) comes %s', (current, candidates, r, next) => {
    expect(pickNextState(current, candidates, () => r)).toBe(next);
  });

  it('picks each of the three texts of a kind with equal chance', () => {
    for (const [kind, texts] of Object.entries(catBubbleTexts)) {
      const picked = [0, 0.34, 0.67, 0.999999].map((r) => pickBubbleText(kind as 'eat', () => r));
      expect(picked).toEqual([texts[0], texts[1], texts[2], texts[2]]);
    }
  });
});
