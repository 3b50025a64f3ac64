import { describe, expect, it } from 'vitest';
import {
  artStyleOptions,
  bodyOptions,
  breedOptions,
  faceOptions,
  furColorOptions,
  furLengthOptions,
  furTextureOptions,
  traitOptionsFor,
  traitValue,
} from '../traitOptions';
import { checkPhoto, MAX_PHOTO_BYTES } from '../photoCheck';
import { traitsBody, uploadForm } from '../requests';
import { defaultCreateCatFields, type CreateCatFields } from '../useCreateCatForm';
import { isAffordable } from '../affordable';

describe('traitValue: a typed text wins once it is not blank', () => {
  it.each([
    ['', 'ragdoll'],
    ['   ', 'ragdoll'],
    ['  奶牛猫 ', '奶牛猫'],
    ['tuxedo', 'tuxedo'],
  ])('custom %j → %j', (custom, sent) => {
    expect(traitValue('ragdoll', custom)).toBe(sent);
  });
});

describe('traitOptionsFor', () => {
  const tables = { breedOptions, artStyleOptions, faceOptions, bodyOptions, furColorOptions, furLengthOptions, furTextureOptions };
  it.each(Object.entries(tables))('%s: keys as values, English only for exactly "en"', (_name, table) => {
    expect(traitOptionsFor(table, 'en')).toEqual(table.map((o) => ({ value: o.key, label: o.en })));
    for (const lang of ['zh-CN', 'EN', 'en-US', '']) {
      expect(traitOptionsFor(table, lang)).toEqual(table.map((o) => ({ value: o.key, label: o.zh })));
    }
  });
  it('keeps the tables in their order', () => {
    expect(breedOptions.map((o) => o.key)).toEqual([
      'domestic_shorthair', 'british_shorthair', 'american_shorthair', 'ragdoll', 'siamese',
      'persian', 'maine_coon', 'scottish_fold', 'bengal', 'russian_blue',
    ]);
    expect(artStyleOptions.map((o) => o.key)).toEqual(['anime', 'scifi', 'realistic', 'watercolor', 'ink']);
    expect(furTextureOptions.map((o) => `${o.key}:${o.zh}:${o.en}`)).toEqual([
      'straight:直毛:Straight', 'wavy:微卷:Wavy', 'curly:卷毛:Curly', 'fluffy:蓬松柔软:Fluffy soft',
    ]);
  });
});

const fields = (change: (f: CreateCatFields) => void = () => {}) => {
  const f = defaultCreateCatFields();
  change(f);
  return f;
};

describe('the traits body', () => {
  it.each([
    {
      name: 'untouched',
      fields: fields(),
      body: {
        name: null, breed: 'british_shorthair', art_style: 'anime', face: 'round', body: 'fluffy',
        fur_color: 'orange', fur_length: 'short', fur_texture: 'fluffy', user_note: null,
      },
    },
    {
      name: 'custom texts trimmed, presets chosen, name and note trimmed',
      fields: fields((f) => {
        f.name = '  小橘 ';
        f.note = ' 戴红围巾 ';
        f.artStyle = 'ink';
        f.traits.breed = { preset: 'ragdoll', custom: '  奶牛猫  ' };
        f.traits.fur_color = { preset: 'calico', custom: '   ' };
        f.traits.face = { preset: 'sleepy', custom: '' };
      }),
      body: {
        name: '小橘', breed: '奶牛猫', art_style: 'ink', face: 'sleepy', body: 'fluffy',
        fur_color: 'calico', fur_length: 'short', fur_texture: 'fluffy', user_note: '戴红围巾',
      },
    },
  ])('$name', ({ fields: f, body }) => {
    expect(traitsBody(f)).toEqual(body);
  });
});

describe('the upload parts', () => {
  const photo = new Blob(['x']);
  it.each([
    { name: '', background: '', parts: ['image', 'art_style'] },
    { name: '  ', background: ' 草地 ', parts: ['image', 'art_style', 'background'] },
    { name: ' 咪咪 ', background: '', parts: ['image', 'art_style', 'name'] },
  ])('name $name / background $background → $parts', ({ name, background, parts }) => {
    const form = uploadForm(fields((f) => Object.assign(f, { name, background, artStyle: 'watercolor' })), photo);
    expect(Object.keys(form).sort()).toEqual([...parts].sort());
    expect(form.image).toBe(photo);
    expect(form.art_style).toBe('watercolor');
    if (form.name !== undefined) expect(form.name).toBe(name.trim());
    if (form.background !== undefined) expect(form.background).toBe(background.trim());
  });
});

describe('the photo check reads the first bytes', () => {
  const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  const jpeg = [0xff, 0xd8, 0xff, 0xe0];
  const ascii = (s: string) => [...s].map((c) => c.charCodeAt(0));
  const webp = ascii('RIFF').concat([0, 0, 0, 0], ascii('WEBP'));
  const file = (bytes: number[], size: number, name: string, type = '') => {
    const head = new Uint8Array(size);
    head.set(bytes.slice(0, size));
    return new File([head], name, { type });
  };
  it.each([
    { what: 'a PNG', f: file(png, 100, 'a.png', 'image/png'), verdict: 'ok' },
    { what: 'a JPEG without a declared type', f: file(jpeg, 100, 'photo'), verdict: 'ok' },
    { what: 'a WebP named .jpg', f: file(webp, 100, 'x.jpg', 'image/jpeg'), verdict: 'ok' },
    { what: 'a text file named .png', f: new File(['hello, not a picture'], 'cat.png', { type: 'image/png' }), verdict: 'invalid' },
    { what: 'a RIFF that is not WebP', f: file(ascii('RIFF').concat([0, 0, 0, 0], ascii('AVI ')), 100, 'a.webp'), verdict: 'invalid' },
    { what: '0 bytes', f: new File([], 'empty.png', { type: 'image/png' }), verdict: 'invalid' },
    { what: 'exactly 8 MiB', f: file(png, MAX_PHOTO_BYTES, 'big.png'), verdict: 'ok' },
    { what: 'a byte more', f: file(png, MAX_PHOTO_BYTES + 1, 'bigger.png'), verdict: 'tooLarge' },
  ])('$what → $verdict', async ({ f, verdict }) => {
    expect(await checkPhoto(f)).toBe(verdict);
  });
});

describe('affordability: refused only when a known balance is below the cost', () => {
  it.each([
    ['…' as const, 1, true],
    [0, 1, false],
    [9, 10, false],
    [10, 10, true],
  ])('balance %j, cost %j → %j', (balance, cost, affordable) => {
    expect(isAffordable(balance, cost)).toBe(affordable);
  });
});
