import { describe, expect, it } from 'vitest';
import {
  clampOpacity,
  clampScale,
  defaultPetSettings,
  normalizePetSettings,
  petWindowSide,
} from '../petSettingsRecord';
import { defaultCatGifUrl } from '../defaults';
import { loadPetPage } from './loadPage';

describe('normalizePetSettings', () => {
  it('gives the seventeen defaults for nothing or for a non-object', () => {
    for (const input of [undefined, null, 42, 'text', [1, 2]]) {
      expect(normalizePetSettings(input)).toEqual(defaultPetSettings);
    }
    expect(Object.keys(defaultPetSettings)).toHaveLength(17);
    expect(defaultPetSettings.desktopCatGifUrl).toBe(defaultCatGifUrl);
  });

  const numbers: [string, unknown, number][] = [
    ['scale', 0.5, 1],
    ['scale', 12.5, 13],
    ['scale', 500.4, 500],
    ['scale', -3, 1],
    ['scale', '125', 125],
    ['scale', ' 75 ', 75],
    ['scale', Infinity, 500],
    ['scale', 'abc', 100],
    ['scale', {}, 100],
    ['scale', Symbol('x'), 100],
    ['scale', null, 1],
    ['opacity', 5, 10],
    ['opacity', 99.5, 100],
    ['opacity', 40.4, 40],
    ['opacity', 'lots', 100],
    ['opacity', undefined, 100],
    ['hideOnHoverDelay', -2, 0],
    ['hideOnHoverDelay', 0.5, 0.5],
    ['hideOnHoverDelay', null, 0],
    ['hideOnHoverDelay', undefined, 0],
    ['hideOnHoverDelay', '1.5', 1.5],
    ['hideOnHoverDelay', 1e6, 1e6],
    ['hideOnHoverDelay', 40 * 24 * 3600, 40 * 24 * 3600],
    ['hideOnHoverDelay', 'soon', 0],
    ['hideOnHoverDelay', { a: 1 }, 0],
    ['hideOnHoverDelay', Infinity, 0],
  ];
  it.each(numbers)('%s %o becomes %o', (field, value, expected) => {
    const out = normalizePetSettings({ [field]: value });
    expect(out[field]).toBe(expected);
  });

  const others: [string, unknown, unknown][] = [
    ['trayVisible', undefined, true],
    ['trayVisible', null, true],
    ['trayVisible', 0, true],
    ['trayVisible', false, false],
    ['taskbarVisible', 'yes', true],
    ['taskbarVisible', '', false],
    ['autoAcceptPetRequests', 0, false],
    ['autoAcceptPetRequests', 1, true],
    ['language', 'fr', 'zh-CN'],
    ['language', 'EN', 'zh-CN'],
    ['language', 'en', 'en'],
    ['position', undefined, null],
    ['position', { x: -5, y: 10 }, { x: -5, y: 10 }],
    ['position', 'odd', 'odd'],
    ['desktopCatGifUrl', '', defaultCatGifUrl],
    ['desktopCatGifUrl', 7, defaultCatGifUrl],
    ['desktopCatGifUrl', 'http://x/walk.gif', 'http://x/walk.gif'],
    ['desktopCatCuteGifUrl', null, ''],
    ['desktopCatCuteGifUrl', '', ''],
    ['desktopCatSleepGifUrl', 3, ''],
    ['visible', 'kept as is', 'kept as is'],
  ];
  it.each(others)('%s %o becomes %o', (field, value, expected) => {
    expect(normalizePetSettings({ [field]: value })[field]).toEqual(expected);
  });

  it('takes the legacy cat id when the id is empty, and keeps the legacy field', () => {
    const legacy = '11111111-2222-3333-4444-555555555555';
    const out = normalizePetSettings({ desktopCatId: '', desktopPublicCatId: legacy });
    expect(out.desktopCatId).toBe(legacy);
    expect(out.desktopPublicCatId).toBe(legacy);
    expect(normalizePetSettings({ desktopCatId: '' }).desktopCatId).toBe(
      '00000000-0000-0000-0000-000000000001',
    );
    expect(normalizePetSettings({ desktopCatId: 'mine', desktopPublicCatId: legacy }).desktopCatId).toBe('mine');
  });

  it('keeps unknown fields, a stored "__proto__" member as a plain field', () => {
    const parsed = JSON.parse('{"extra": [1], "__proto__": {"polluted": true}, "scale": 150}');
    const out = normalizePetSettings(parsed);
    expect(out.extra).toEqual([1]);
    expect(out.scale).toBe(150);
    expect(Object.getPrototypeOf(out)).toBe(Object.prototype);
    expect((out as Record<string, unknown>).polluted).toBeUndefined();
    expect(JSON.parse(JSON.stringify(out)).__proto__).toEqual({ polluted: true });
  });

  it('clamps through the exported helpers too', () => {
    expect([clampScale(0), clampScale(501), clampOpacity(0), clampOpacity(101)]).toEqual([1, 500, 10, 100]);
  });
});

describe('petWindowSide', () => {
  const sides: [unknown, number][] = [
    [1, 160], [33, 160], [50, 160], [67, 214], [75, 240], [100, 320],
    [125, 400], [150, 480], [500, 1600], [900, 1600], ['abc', 320],
  ];
  it.each(sides)('scale %o gives %i', (scale, side) => {
    expect(petWindowSide(scale)).toBe(side);
  });
});

describe('update queue (outside the shell)', () => {
  it('runs updates in call order, each from the record the one before made', async () => {
    const pet = await loadPetPage();
    const seen: number[] = [];
    pet.subscribePetSettings((s) => seen.push(s.scale));
    const a = pet.updatePetSettings({ scale: 150 });
    const b = pet.updatePetSettings({ opacity: 50 });
    const c = pet.updatePetSettings({ scale: 75 });
    const [ra, rb, rc] = await Promise.all([a, b, c]);
    expect([ra.scale, ra.opacity]).toEqual([150, 100]);
    expect([rb.scale, rb.opacity]).toEqual([150, 50]);
    expect([rc.scale, rc.opacity]).toEqual([75, 50]);
    expect(seen).toEqual([100, 150, 150, 75]);
    expect(pet.getPetSettings()).toBe(rc);
  });

  it('goes on after a failed update', async () => {
    const pet = await loadPetPage();
    const broken = Object.defineProperty({}, 'scale', {
      enumerable: true,
      get() {
        throw new Error('bad patch');
      },
    });
    const first = pet.updatePetSettings({ opacity: 30 });
    const failed = pet.updatePetSettings(broken);
    const after = pet.updatePetSettings({ scale: 125 });
    await expect(failed).rejects.toThrow('bad patch');
    expect((await first).opacity).toBe(30);
    const last = await after;
    expect([last.scale, last.opacity]).toEqual([125, 30]);
  });

  it('runs each update inside the lock it is given', async () => {
    const pet = await loadPetPage();
    const events: string[] = [];
    pet.setPetSettingsLock(async (work) => {
      events.push('lock');
      try {
        return await work();
      } finally {
        events.push('unlock');
      }
    });
    pet.subscribePetSettings(() => events.push('publish'));
    events.length = 0;
    await pet.updatePetSettings({ scale: 110 });
    expect(events).toEqual(['lock', 'publish', 'unlock']);
  });

  it('outside the shell loads the current record and never calls back on broadcasts', async () => {
    const pet = await loadPetPage();
    await pet.updatePetSettings({ scale: 200 });
    expect((await pet.loadPetSettings()).scale).toBe(200);
    const stop = await pet.onPetSettingsChanged(() => {
      throw new Error('never');
    });
    stop();
  });
});
