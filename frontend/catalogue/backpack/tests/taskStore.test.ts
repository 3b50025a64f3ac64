// The store the listed backpack cards read their tasks from: a poll answer wakes the changed ones.

import { describe, expect, it, vi } from 'vitest';
import type { CatTask } from '@/core/api';
import { createCatTaskStore } from '../taskStore';
import { taskRecord } from '../../tests/records';

const task = (id: string, cat_id: string, progress: number): CatTask => taskRecord({ id, cat_id, progress });

describe('the cards’ task store', () => {
  it('wakes only the cards whose task is another one, and none after they left', () => {
    const a = task('t1', 'a', 10);
    const b = task('t2', 'b', 20);
    const store = createCatTaskStore(new Map([['a', a], ['b', b]]));
    const [onA, onB, onC] = [vi.fn(), vi.fn(), vi.fn()];
    const leaveA = store.subscribe('a', onA);
    store.subscribe('b', onB);
    store.subscribe('c', onC);

    const b2 = task('t2', 'b', 60);
    store.set(new Map([['a', a], ['b', b2]]));
    expect([onA.mock.calls.length, onB.mock.calls.length, onC.mock.calls.length]).toEqual([0, 1, 0]);
    expect(store.get('b')).toBe(b2);

    // A cat's task gone and another's new.
    const c = task('t3', 'c', 0);
    store.set(new Map([['b', b2], ['c', c]]));
    expect([onA.mock.calls.length, onB.mock.calls.length, onC.mock.calls.length]).toEqual([1, 1, 1]);
    expect(store.get('a')).toBeUndefined();

    leaveA();
    store.set(new Map([['a', a]]));
    expect(onA).toHaveBeenCalledTimes(1);
    expect([onB.mock.calls.length, onC.mock.calls.length]).toEqual([2, 2]);
  });
});
