import { describe, expect, it } from 'vitest';
import { feedbackAsked, feedbackBody } from '..';

describe('feedbackBody', () => {
  it.each([
    { message: '', contact: '', result: { ok: false, error: 'errFeedbackRequired' } },
    { message: ' \n\t \n', contact: 'a@b.co', result: { ok: false, error: 'errFeedbackRequired' } },
    { message: '猫很可爱', contact: 'nobody', result: { ok: false, error: 'errEmailInvalid' } },
    { message: '猫很可爱', contact: 'a@b', result: { ok: false, error: 'errEmailInvalid' } },
    { message: '  第一行\n第二行  ', contact: '', result: { ok: true, body: { content: '第一行\n第二行', contact_email: null } } },
    { message: 'hi', contact: '   ', result: { ok: true, body: { content: 'hi', contact_email: null } } },
    { message: 'hi', contact: ' me@cat.app ', result: { ok: true, body: { content: 'hi', contact_email: 'me@cat.app' } } },
  ])('$message / $contact', ({ message, contact, result }) => {
    expect(feedbackBody(message, contact)).toEqual(result);
  });
});

describe('feedbackAsked', () => {
  it.each([
    ['?feedback=1', true],
    ['?x=2&feedback=1', true],
    ['?feedback=0', false],
    ['?feedback=true', false],
    ['', false],
  ])('%j → %j', (search, asked) => {
    expect(feedbackAsked(search)).toBe(asked);
  });
});
