// The cat's states, how long it rests in each, and what it says.

export type CatState = 'idle' | 'greet' | 'pet' | 'eat' | 'cute';
export type BubbleKind = 'eat' | 'pet' | 'greet' | 'cute';
/** An animation ordered from the server that the page is waiting for. */
export type PendingAction = 'cute';

export const greetDuration = 1200;
export const petDuration = 1500;
export const eatDuration = 2000;
/** How long a bubble stays after its text last changed. */
export const bubbleDuration = 2500;
/** Scheduler retry while an ordered animation is awaited. */
export const pendingRetryDelay = 2000;
/** Scheduler retry while a one-shot state runs. */
export const busyRetryDelay = 1500;

export const catBubbleTexts: Readonly<Record<BubbleKind, readonly string[]>> = {
  eat: ['好吃喵~', '嗷呜嗷呜', '谢谢主人'],
  pet: ['好舒服喵', '蹭蹭~', '再摸摸'],
  greet: ['喵！', '主人好~', '见到你啦'],
  cute: ['喵呜~', '蹭蹭主人', '再理理我'],
};

type Random = () => number;

export function pickBubbleText(kind: BubbleKind, random: Random = Math.random): string {
  const texts = catBubbleTexts[kind];
  return texts[Math.min(texts.length - 1, Math.floor(random() * texts.length))];
}

/** Only resting states may be replaced by the scheduler. */
export function isResting(state: CatState): boolean {
  return state === 'idle' || state === 'cute';
}

/** Milliseconds to stay: 4–8 s for "cute", 8–15 s for every other state. */
export function stateDwellTime(state: CatState, random: Random = Math.random): number {
  const r = random();
  return state === 'cute' ? 4000 + 4000 * r : 8000 + 7000 * r;
}

/** The states the scheduler may pick from: "idle", and "cute" once there is a cute picture. */
export function randomCandidates(hasCutePicture: boolean): CatState[] {
  return hasCutePicture ? ['idle', 'cute'] : ['idle'];
}

export function pickNextState(
  current: CatState,
  candidates: readonly CatState[],
  random: Random = Math.random,
): CatState {
  if (candidates.length === 0) return 'idle';
  if (candidates.length === 1) return candidates[0];
  const others = candidates.filter((c) => c !== current);
  const pool = others.length > 0 ? others : candidates;
  return pool[Math.min(pool.length - 1, Math.floor(random() * pool.length))];
}
