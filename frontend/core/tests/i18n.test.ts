import { describe, expect, it } from 'vitest';
import { bindTranslate, currentLanguage, en, setLanguageSource, shortText, toLanguage, translate, zhCN } from '@/core/i18n';

const placeholders = (text: string) => (text.match(/\{[^{}]*\}/g) ?? []).sort();

describe('dictionaries', () => {
  const zhKeys = Object.keys(zhCN).sort();
  const enKeys = Object.keys(en).sort();

  it('hold the same 245 keys, lower camel case', () => {
    expect(enKeys).toEqual(zhKeys);
    expect(zhKeys).toHaveLength(245);
    for (const key of zhKeys) expect(key).toMatch(/^[a-z][A-Za-z]*$/);
  });

  it('have no empty text, markup or line break', () => {
    for (const dictionary of [zhCN, en]) {
      for (const [key, text] of Object.entries(dictionary)) {
        expect(text.trim(), key).not.toBe('');
        expect(text, key).not.toMatch(/[<>\n\r]/);
      }
    }
  });

  it('carry each placeholder exactly once per language, the same in both', () => {
    const withPlaceholders: Record<string, string[]> = {};
    for (const key of zhKeys) {
      const zh = placeholders(zhCN[key as keyof typeof zhCN]);
      const english = placeholders(en[key as keyof typeof en]);
      expect(english, key).toEqual(zh);
      expect(new Set(zh).size, key).toBe(zh.length);
      if (zh.length > 0) withPlaceholders[key] = zh;
    }
    expect(withPlaceholders).toEqual({
      confirmDesktopGifSpend: ['{cost}'],
      confirmCuteGifSpend: ['{cost}'],
      updateAvailableBody: ['{current}', '{latest}'],
      browserDidNotOpen: ['{url}'],
      apiErrFieldRequired: ['{field}'],
    });
  });

  it('name the two language choices alike in both', () => {
    expect([zhCN.zhCN, en.zhCN, zhCN.en, en.en]).toEqual(['简体中文', '简体中文', 'English', 'English']);
  });
});

describe('translate', () => {
  it.each([
    ['en', 'en', 'Cancel'],
    ['zh-CN', 'zh-CN', '取消'],
    ['', 'zh-CN', '取消'],
    [undefined, 'zh-CN', '取消'],
    [null, 'zh-CN', '取消'],
    ['EN', 'zh-CN', '取消'],
    ['en-US', 'zh-CN', '取消'],
  ])('language %j is %s and gives %s', (language, normal, text) => {
    expect(toLanguage(language)).toBe(normal);
    expect(translate(language, 'cancel')).toBe(text);
  });

  it.each(['noSuchKey', 'constructor', '__proto__', 'hasOwnProperty'])('gives nothing for %s in both languages', (key) => {
    expect(translate('en', key)).toBeUndefined();
    expect(translate('zh-CN', key)).toBeUndefined();
  });

  it('binds a language into a one-argument lookup', () => {
    expect(bindTranslate('en')('unlockCute')).toBe('Unlock cute');
    expect(bindTranslate('fr')('unlockCute')).toBe('解锁撒娇');
  });

  it('reads the current language through the replaceable source', () => {
    setLanguageSource(() => 'en');
    expect(currentLanguage()).toBe('en');
    setLanguageSource(() => {
      throw new Error('settings not ready');
    });
    expect(currentLanguage()).toBe('zh-CN');
    setLanguageSource(() => undefined);
    expect(currentLanguage()).toBe('zh-CN');
  });
});

describe('shortText', () => {
  const emoji = '\u{1F431}';
  it.each([
    ['a short text, whole', 'Not enough credits', 'Not enough credits'],
    ['exactly 200, whole', 'a'.repeat(200), 'a'.repeat(200)],
    ['201: 199 and "…"', 'a'.repeat(201), `${'a'.repeat(199)}…`],
    ['millions: 199 and "…"', '猫'.repeat(5_000_000), `${'猫'.repeat(199)}…`],
    ['never half a character', `${'a'.repeat(198)}${emoji.repeat(3)}`, `${'a'.repeat(198)}…`],
    ['empty', '', ''],
  ])('%s', (_name, text, shown) => {
    expect(shortText(text)).toBe(shown);
  });
});
