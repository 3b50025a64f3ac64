import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('@/core/toast', () => ({ showErrorToast: vi.fn(), showSuccessToast: vi.fn() }));

import { ApiError, apiErrorKeys, apiErrorMessage, showApiError } from '@/core/api';
import { setLanguageSource, translate } from '@/core/i18n';
import { showErrorToast } from '@/core/toast';

const withDetail = (detail: unknown) => ({ body: { detail } });

afterEach(() => {
  setLanguageSource(() => undefined);
  vi.mocked(showErrorToast).mockClear();
});

describe('apiErrorMessage', () => {
  it.each<[string, unknown, string, string]>([
    ['known code', withDetail({ error: 'INSUFFICIENT_CREDITS' }), '积分不足，请充值或单次购买后再试', 'Not enough credits — recharge or buy once'],
    ['code with a trait field', withDetail({ error: 'FIELD_REQUIRED', params: { field: 'fur_color' } }), '请填写毛色', 'Fur color is required'],
    ['field that is no trait', withDetail({ error: 'FIELD_REQUIRED', params: { field: 'content' } }), '请填写content', 'content is required'],
    ['field naming an inherited property', withDetail({ error: 'FIELD_REQUIRED', params: { field: 'constructor' } }), '请填写constructor', 'constructor is required'],
    ['no params: placeholder stays', withDetail({ error: 'FIELD_REQUIRED' }), '请填写{field}', '{field} is required'],
    ['params not a record', withDetail({ error: 'FIELD_REQUIRED', params: ['fur_color'] }), '请填写{field}', '{field} is required'],
    ['null param becomes empty text', withDetail({ error: 'FIELD_REQUIRED', params: { field: null } }), '请填写', ' is required'],
    ['replacement is literal', withDetail({ error: 'FIELD_REQUIRED', params: { field: "$& $' $1" } }), "请填写$& $' $1", "$& $' $1 is required"],
    ['unknown code shown as is', withDetail({ error: 'BRAND_NEW_CODE' }), 'BRAND_NEW_CODE', 'BRAND_NEW_CODE'],
    ['"constructor" is an unknown code', withDetail({ error: 'constructor' }), 'constructor', 'constructor'],
    ['"__proto__" is an unknown code', withDetail({ error: '__proto__' }), '__proto__', '__proto__'],
    ['"toString" is an unknown code', withDetail({ error: 'toString' }), 'toString', 'toString'],
    ['record without a text code', withDetail({ error: 17 }), '出错了，请稍后重试', 'Something went wrong. Please try again.'],
    ['validation list: first msg', withDetail([{ msg: 'Field required' }, { msg: 'later' }]), 'Field required', 'Field required'],
    ['validation list without msg', withDetail([{ loc: ['body'] }]), '请求参数无效', 'Invalid request'],
    ['validation list with empty msg', withDetail([{ msg: '' }]), '请求参数无效', 'Invalid request'],
    ['validation list of non-records', withDetail(['oops']), '请求参数无效', 'Invalid request'],
    ['empty list', withDetail([]), '出错了，请稍后重试', 'Something went wrong. Please try again.'],
    ['text detail, untouched', withDetail('  Not enough credits '), '  Not enough credits ', '  Not enough credits '],
    ['blank text detail', withDetail('   '), '出错了，请稍后重试', 'Something went wrong. Please try again.'],
    ['number detail', withDetail(42), '出错了，请稍后重试', 'Something went wrong. Please try again.'],
    ['text body (proxy page)', { body: '<html>502</html>' }, '出错了，请稍后重试', 'Something went wrong. Please try again.'],
    ['transport error', new Error('Network Error'), '出错了，请稍后重试', 'Something went wrong. Please try again.'],
    ['nothing at all', undefined, '出错了，请稍后重试', 'Something went wrong. Please try again.'],
  ])('%s', (_name, error, zh, en) => {
    expect(apiErrorMessage(error, 'zh-CN')).toBe(zh);
    expect(apiErrorMessage(error, 'en')).toBe(en);
  });

  // A server may send any amount of text; drawn whole, millions of characters hold the window.
  const long = 'x'.repeat(5_000_000);
  it.each<[string, unknown]>([
    ['text detail', withDetail(long)],
    ['validation msg', withDetail([{ msg: long }])],
    ['unknown code', withDetail({ error: long })],
    ['parameter filled in', withDetail({ error: 'FIELD_REQUIRED', params: { field: long } })],
  ])('%s of 5,000,000 characters: its start and "…" in 200', (_name, error) => {
    const text = apiErrorMessage(error, 'en');
    expect(text).toHaveLength(200);
    expect(text.endsWith('x…')).toBe(true);
  });

  it('fills every parameter named in the text and ignores the others', () => {
    // No dictionary text has two placeholders; a code text shows the rule just as well.
    const error = withDetail({ error: 'FIELD_REQUIRED', params: { extra: 'x', field: 12 } });
    expect(apiErrorMessage(error, 'en')).toBe('12 is required');
  });

  it('reads an ApiError body', () => {
    const error = new ApiError(
      { method: 'POST', url: '/api/v1/cats/market/{cat_id}/purchase' },
      { url: 'u', ok: false, status: 409, statusText: 'Conflict', body: { detail: { error: 'ALREADY_IN_BACKPACK' } } },
      'Already in backpack',
    );
    expect(apiErrorMessage(error, 'zh-CN')).toBe('背包里已有这只猫');
    expect(apiErrorMessage(error, 'en')).toBe('This cat is already in your backpack');
  });

  it('takes the language of the settings at the time of each failure', () => {
    let language: string | undefined;
    setLanguageSource(() => language);
    const error = withDetail({ error: 'CAT_NOT_FOUND' });
    expect(apiErrorMessage(error)).toBe('找不到这只猫');
    language = 'en';
    expect(apiErrorMessage(error)).toBe('Cat not found');
    language = 'en-US';
    expect(apiErrorMessage(error)).toBe('找不到这只猫');
  });

  it('maps all 45 codes to keys present in both dictionaries', () => {
    const keys = Object.values(apiErrorKeys);
    expect(keys).toHaveLength(45);
    expect(new Set(keys).size).toBe(45);
    for (const key of keys) {
      expect(translate('zh-CN', key)).toBeTruthy();
      expect(translate('en', key)).toBeTruthy();
    }
    expect(apiErrorMessage(withDetail({ error: 'PARENT_CATS_MISSING' }), 'en')).toBe('Parent cats not found');
    expect(apiErrorMessage(withDetail({ error: 'VISIT_ENDED' }), 'zh-CN')).toBe('串门已结束');
  });
});

describe('showApiError', () => {
  const error = withDetail({ error: 'UNKNOWN_PACKAGE' });

  it('hands the text to the given display call once', () => {
    const display = vi.fn();
    showApiError(display, error);
    expect(display).toHaveBeenCalledExactlyOnceWith('未知的充值套餐');
    expect(showErrorToast).not.toHaveBeenCalled();
  });

  it('defaults to the error toast, also as a mutation error callback', () => {
    setLanguageSource(() => 'en');
    showApiError(error);
    showApiError(error, { variables: 1 }, undefined);
    expect(vi.mocked(showErrorToast).mock.calls).toEqual([['Unknown package'], ['Unknown package']]);
  });
});
