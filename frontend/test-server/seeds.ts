// Worlds to start from: "test" (fixed ids for tests), "demo" (the local demo) and "empty".
import { BUILT_IN_CAT_IDS, World } from './world';

export type SeedName = 'test' | 'demo' | 'empty';

const userId = (n: number) => `10000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const catId = (n: number) => `20000000-0000-4000-8000-${String(n).padStart(12, '0')}`;

/** What the "test" world holds, for tests to refer to. */
export const FIXTURES = {
  builtInCats: { mochi: BUILT_IN_CAT_IDS[0], tofu: BUILT_IN_CAT_IDS[1] },
  users: {
    alice: { id: userId(1), email: 'alice@purrbox.test', password: 'alice-password', credits: 500 },
    admin: { id: userId(2), email: 'admin@purrbox.test', password: 'admin-password', credits: 1000 },
    bob: { id: userId(3), email: 'bob@purrbox.test', password: 'bob-password', credits: 200 },
    carol: { id: userId(4), email: 'carol@purrbox.test', password: 'carol-password', credits: 0 },
    maker: { id: userId(5), email: 'maker@purrbox.test', password: 'maker-password', credits: 200 },
  },
  cats: {
    /** Alice's main cat, with a walk animation. */
    biscuit: catId(1),
    /** Alice's, still picture only. */
    pudding: catId(2),
    /** Alice's, with walk and cute animations. */
    cocoa: catId(3),
    /** Market cat by maker, already in Alice's backpack. */
    maple: catId(4),
    /** Market cat by maker, not in Alice's backpack. */
    sesame: catId(5),
    /** Carol's, still picture only. */
    pepper: catId(6),
  },
} as const;

function builtIns(world: World): void {
  world.addCat({ id: BUILT_IN_CAT_IDS[0], name: 'Mochi', is_public: true, image: true, walk: true, sleep: true, look: 'snow' });
  world.addCat({ id: BUILT_IN_CAT_IDS[1], name: 'Tofu', is_public: true, image: true, walk: true, look: 'tuxedo' });
}

function testWorld(world: World): void {
  const { users, cats } = FIXTURES;
  const alice = world.addUser({ ...users.alice, full_name: 'Alice', credits: 200 });
  world.book(alice, 300, 'recharge');
  world.addUser({ ...users.admin, full_name: 'Admin', is_superuser: true });
  world.addUser({ ...users.bob, full_name: 'Bob', is_active: false });
  world.addUser({ ...users.carol, full_name: null });
  const maker = world.addUser({ ...users.maker, full_name: 'Maker' });
  world.addCat({ id: cats.biscuit, name: 'Biscuit', owner_id: alice.id, walk: true, look: 'ginger' });
  world.addCat({ id: cats.pudding, name: 'Pudding', owner_id: alice.id, look: 'calico' });
  world.addCat({ id: cats.cocoa, name: 'Cocoa', owner_id: alice.id, walk: true, cute: true, cute_style: 'shy', look: 'tabby' });
  world.addCat({ id: cats.maple, name: 'Maple', owner_id: maker.id, in_market: true, walk: true, look: 'siamese' });
  world.addCat({ id: cats.sesame, name: 'Sesame', owner_id: maker.id, in_market: true, look: 'black' });
  world.addCat({ id: cats.pepper, name: 'Pepper', owner_id: users.carol.id, look: 'grey' });
  world.putInBackpack(alice.id, cats.maple);
  world.mainCats.set(alice.id, cats.biscuit);
}

function demoWorld(world: World): void {
  const demo = world.addUser({ email: 'demo@purrbox.app', password: 'purrbox-demo', full_name: '小橘的主人', credits: 200 });
  world.book(demo, 1000, 'recharge');
  world.addUser({ email: 'admin@purrbox.app', password: 'purrbox-admin', full_name: 'Admin', is_superuser: true });
  const friend = world.addUser({ email: 'friend@purrbox.app', password: 'purrbox-friend', full_name: '隔壁猫友' });
  const orange = world.addCat({ name: '小橘', owner_id: demo.id, walk: true, sleep: true, look: 'ginger' });
  world.addCat({ name: '芝麻', owner_id: demo.id, walk: true, cute: true, cute_style: 'playful', look: 'black' });
  world.addCat({ name: '年糕', owner_id: demo.id, look: 'snow' });
  const market: [string, string][] = [
    ['奶盖', 'siamese'], ['可乐', 'tabby'], ['布丁', 'calico'], ['Luna', 'grey'], ['Oreo', 'tuxedo'],
    ['汤圆', 'snow'], ['豆豆', 'calico'], ['Pumpkin', 'ginger'], ['花卷', 'tabby'],
  ];
  for (const [name, look] of market) {
    world.addCat({ name, owner_id: friend.id, in_market: true, walk: name.length % 2 === 0, look });
  }
  world.mainCats.set(demo.id, orange.id);
  world.release = { version: '0.6.0', download_url: 'https://purrbox.app/download' };
}

export function seedWorld(world: World, seed: SeedName): void {
  builtIns(world);
  if (seed === 'test') testWorld(world);
  else if (seed === 'demo') demoWorld(world);
}

export function newWorld(seed: SeedName, origin: string): World {
  const world = new World();
  world.origin = origin;
  seedWorld(world, seed);
  return world;
}
