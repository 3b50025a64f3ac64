// The profile section on its own: which view shows, the login and application flows, the name
// and password changes, and one request per action however fast the clicks come.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { ApiError, CreditsService, LoginService, SupportService, UsersService, type User } from '@/core/api';
import { currentUserKey } from '@/core/api';
import { pageLocation } from '@/core/queryClient';
import { LanguageProvider } from '@/core/i18n/useLanguage';
import { NoticeCenter } from '@/core/toast';
import { renderInApp } from '@/core/tests/renderInApp';
import { ProfilePanel } from '../ProfilePanel';

const alice: User = {
  id: 'u1',
  email: 'alice@purrbox.test',
  full_name: 'Alice',
  is_superuser: false,
  is_active: true,
  avatar: 'http://127.0.0.1:9/alice.png',
  credits: 500,
};

type Mocked = ReturnType<typeof vi.fn>;
let toasts: Array<[string, string]>;
let mounted: ReturnType<typeof renderInApp> | undefined;

/** A promise to hand back from a mocked service, settled by the test. */
function later<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const refusal = (status: number, detail: unknown) =>
  new ApiError({ method: 'PATCH', url: '/api/v1/users/me' }, { url: '/api/v1/users/me', ok: false, status, statusText: '', body: { detail } }, 'refused');

function mock<T extends object>(service: T, method: keyof T, impl: (...args: never[]) => unknown): Mocked {
  return vi.spyOn(service, method as never).mockImplementation(impl as never) as unknown as Mocked;
}

function mount(lang = 'zh-CN') {
  mounted = renderInApp(() => (
    <LanguageProvider language={lang}>
      <ProfilePanel />
    </LanguageProvider>
  ));
  return mounted;
}

beforeEach(() => {
  localStorage.clear();
  toasts = [];
  vi.spyOn(NoticeCenter, 'raise').mockImplementation(((type: string, message: string) => {
    toasts.push([type, message]);
  }) as never);
});

afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
  vi.restoreAllMocks();
});

const emailInput = () => screen.getByTestId('login-email-input') as HTMLInputElement;
const passwordInput = () => screen.getByTestId('login-password-input') as HTMLInputElement;
const type = (input: HTMLElement, text: string) => fireEvent.change(input, { target: { value: text } });

describe('which view the section shows', () => {
  it('a guest gets the login form; a token whose user is loading or missing the skeleton', async () => {
    mount();
    expect(await screen.findByText('登录账号')).toBeTruthy();
    mounted?.unmount();

    localStorage.setItem('access_token', 'tok');
    const me = later<User>();
    mock(UsersService, 'readUserMe', () => me.promise);
    mock(CreditsService, 'getMyCredits', () => new Promise(() => {}));
    mount();
    expect(await screen.findByTestId('profile-loading')).toBeTruthy();
    await act(async () => me.reject(new Error('offline')));
    // Missing: still the skeleton, never the form.
    expect(screen.getByTestId('profile-loading')).toBeTruthy();
    expect(screen.queryByText('登录账号')).toBeNull();
  });

  // Drawn, a 20000 × 20000 avatar would be decoded whole (1.6 GB) for its 56 px.
  it.each([
    { side: 512, drawn: true },
    { side: 20000, drawn: false },
  ])('an avatar of $side × $side pixels is drawn once loaded: $drawn', async ({ side, drawn }) => {
    localStorage.setItem('access_token', 'tok');
    mock(UsersService, 'readUserMe', async () => alice);
    mock(CreditsService, 'getMyCredits', async () => ({ credits: 500 }));
    mount('en');
    const avatar = within(await screen.findByTestId('profile-account')).getByRole('img', { hidden: true }) as HTMLImageElement;
    expect(avatar.style.visibility).toBe('hidden');
    Object.defineProperties(avatar, { naturalWidth: { value: side }, naturalHeight: { value: side } });
    fireEvent.load(avatar);
    expect(avatar.style.visibility).toBe(drawn ? '' : 'hidden');
  });

  it('the logged-in view: account, credits with fallbacks until the summary comes, name, password', async () => {
    localStorage.setItem('access_token', 'tok');
    const summary = later<object>();
    mock(UsersService, 'readUserMe', async () => ({ ...alice, full_name: null, credits: undefined }));
    mock(CreditsService, 'getMyCredits', () => summary.promise);
    mount('en');
    const account = await screen.findByTestId('profile-account');
    expect(account.textContent).toBe('Unnamedalice@purrbox.testAvatar is assigned by the system and cannot be changed');
    expect(within(account).getByRole('img', { hidden: true }).getAttribute('alt')).toBe(alice.email);
    const credits = screen.getByTestId('profile-credits');
    expect(credits.textContent).toBe('Credits: …Still image cost: 1 / GIF cost: 100Recharge / buy');
    await act(async () => summary.resolve({ credits: 42, image_cost: 10, generate_cost: 80 }));
    await waitFor(() => expect(credits.textContent).toContain('Credits: 42Still image cost: 10 / GIF cost: 80'));
    expect((screen.getByTestId('profile-name-input') as HTMLInputElement).value).toBe('');
  });
});

describe('login panel', () => {
  it('logs in with the trimmed e-mail and the password as typed, once however often it is sent', async () => {
    const login = mock(LoginService, 'loginAccessToken', async () => ({ access_token: 'tok-1' }));
    const me = mock(UsersService, 'readUserMe', async () => alice);
    mock(CreditsService, 'getMyCredits', async () => ({ credits: 500 }));
    const { client } = mount();
    await screen.findByText('登录账号');
    type(emailInput(), `  ${alice.email} `);
    type(passwordInput(), ' pass word ');
    const form = emailInput().closest('form') as HTMLFormElement;
    // Enter twice before the page redraws.
    act(() => {
      form.requestSubmit();
      form.requestSubmit();
    });
    await screen.findByTestId('profile-account');
    expect(login).toHaveBeenCalledTimes(1);
    expect(login).toHaveBeenCalledWith({ formData: { username: alice.email, password: ' pass word ' } });
    expect(localStorage.getItem('access_token')).toBe('tok-1');
    expect(me).toHaveBeenCalled();
    await waitFor(() => expect(toasts).toEqual([['success', '登录成功']]));
    expect(client.getQueryData(currentUserKey('tok-1'))).toEqual(alice);
  });

  it('a failed user read after the login keeps the token; the session hook reads the user itself', async () => {
    mock(LoginService, 'loginAccessToken', async () => ({ access_token: 'tok-2' }));
    let reads = 0;
    mock(UsersService, 'readUserMe', async () => {
      reads += 1;
      if (reads === 1) throw new TypeError('Failed to fetch');
      return alice;
    });
    mock(CreditsService, 'getMyCredits', async () => ({ credits: 500 }));
    mount();
    await screen.findByText('登录账号');
    type(emailInput(), alice.email);
    type(passwordInput(), 'password1');
    fireEvent.submit(emailInput().closest('form') as HTMLFormElement);
    await waitFor(() => expect(toasts).toEqual([['error', '出错了，请稍后重试']]));
    expect(localStorage.getItem('access_token')).toBe('tok-2');
    await screen.findByTestId('profile-account');
  });

  it.each([
    ['no access_token', { token_type: 'bearer' }],
    ['an empty access_token', { access_token: '' }],
    ['a number', { access_token: 7 }],
    ['no body', null],
  ])('an answer with %s is a failure: generic toast, nothing stored, no user read', async (_name, answer) => {
    mock(LoginService, 'loginAccessToken', async () => answer);
    const me = mock(UsersService, 'readUserMe', async () => alice);
    mount('en');
    await screen.findByText('Log in', { selector: 'div' });
    type(emailInput(), alice.email);
    type(passwordInput(), 'password1');
    fireEvent.submit(emailInput().closest('form') as HTMLFormElement);
    await waitFor(() => expect(toasts).toEqual([['error', '出错了，请稍后重试']]));
    expect(localStorage.getItem('access_token')).toBeNull();
    expect(me).not.toHaveBeenCalled();
    expect(emailInput().value).toBe(alice.email);
  });

  it('switching modes keeps the e-mail and the errors; a sent application returns to login', async () => {
    const apply = mock(SupportService, 'applyForAccount', async () => ({ message: 'ok' }));
    mount();
    await screen.findByText('登录账号');
    type(emailInput(), 'a@b');
    fireEvent.click(screen.getByRole('button', { name: '登录' }));
    expect(screen.getByText('请输入密码')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: '申请账号' }));
    expect(screen.getByText('当前暂不开放自助注册。留下邮箱，我们审核后为你开通。')).toBeTruthy();
    expect(emailInput().value).toBe('a@b');
    expect(screen.queryByTestId('login-password-input')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: '提交申请' }));
    expect(screen.getByText('邮箱格式不正确')).toBeTruthy();
    expect(apply).not.toHaveBeenCalled();
    type(emailInput(), ' a@b.co ');
    const submit = screen.getByRole('button', { name: '提交申请' });
    act(() => {
      submit.click();
      submit.click();
    });
    await screen.findByText('登录账号');
    expect(apply).toHaveBeenCalledTimes(1);
    expect(apply).toHaveBeenCalledWith({ requestBody: { email: 'a@b.co' } });
    expect(toasts).toEqual([['success', '申请已提交，我们会尽快联系你']]);
    expect(emailInput().value).toBe('a@b.co');
    expect(screen.queryByText('邮箱格式不正确')).toBeNull();
  });
});

describe('the logged-in view', () => {
  beforeEach(() => {
    localStorage.setItem('access_token', 'tok');
    mock(CreditsService, 'getMyCredits', async () => ({ credits: 500 }));
  });

  it('saves a trimmed display name once, refreshes the user and refills the field', async () => {
    let name: string | null = 'Alice';
    mock(UsersService, 'readUserMe', async () => ({ ...alice, full_name: name }));
    const update = mock(UsersService, 'updateUserMe', async ({ requestBody }: { requestBody: { full_name: string } }) => {
      name = `${requestBody.full_name}!`;
      return alice;
    });
    mount();
    const input = (await screen.findByTestId('profile-name-input')) as HTMLInputElement;
    expect(input.value).toBe('Alice');
    const save = screen.getByRole('button', { name: '保存' });
    type(input, '   ');
    fireEvent.click(save);
    expect(screen.getByText('请输入昵称')).toBeTruthy();
    expect(update).not.toHaveBeenCalled();
    type(input, '  Mimi ');
    act(() => {
      save.click();
      save.click();
    });
    await waitFor(() => expect(input.value).toBe('Mimi!'));
    expect(update).toHaveBeenCalledTimes(1);
    expect(update).toHaveBeenCalledWith({ requestBody: { full_name: 'Mimi' } });
    expect(toasts).toEqual([['success', '昵称已保存']]);
    expect(screen.queryByText('请输入昵称')).toBeNull();
    expect(screen.getByTestId('profile-account').textContent).toContain('Mimi!');
  });

  it('changes the password with the two fields as typed, empties them; a refusal keeps them', async () => {
    mock(UsersService, 'readUserMe', async () => alice);
    const update = mock(UsersService, 'updatePasswordMe', async () => {
      throw refusal(400, { error: 'INCORRECT_PASSWORD' });
    });
    mount();
    const fields = ['profile-current-password', 'profile-new-password', 'profile-confirm-password'];
    await screen.findByTestId(fields[0]);
    const inputs = () => fields.map((id) => screen.getByTestId(id) as HTMLInputElement);
    const fill = (values: string[]) => inputs().forEach((input, i) => type(input, values[i]));
    const save = screen.getByRole('button', { name: '更新密码' });
    for (const [values, error] of [
      [['1234567', 'new-password', 'new-password'], '密码至少 8 位'],
      [['old-password', 'new-password', 'new-passwore'], '两次密码不一致'],
    ] as const) {
      fill([...values]);
      fireEvent.click(save);
      expect(screen.getByTestId('profile-password').textContent).toContain(error);
    }
    expect(update).not.toHaveBeenCalled();

    fill([' old pass ', 'new-password', 'new-password']);
    act(() => {
      save.click();
      save.click();
    });
    await waitFor(() => expect(toasts).toEqual([['error', '当前密码不正确']]));
    expect(update).toHaveBeenCalledTimes(1);
    expect(update).toHaveBeenCalledWith({ requestBody: { current_password: ' old pass ', new_password: 'new-password' } });
    expect(inputs().map((input) => input.value)).toEqual([' old pass ', 'new-password', 'new-password']);

    update.mockImplementation(async () => ({ message: 'ok' }));
    fireEvent.click(save);
    await waitFor(() => expect(inputs().map((input) => input.value)).toEqual(['', '', '']));
    expect(toasts.at(-1)).toEqual(['success', '密码已更新']);
  });

  it('a refused token on a change ends the session in this window; logging out only stays', async () => {
    mock(UsersService, 'readUserMe', async () => alice);
    mock(UsersService, 'updateUserMe', async () => {
      throw refusal(401, 'Not authenticated');
    });
    const assign = vi.spyOn(pageLocation, 'assign').mockImplementation(() => {});
    mount();
    fireEvent.click(await screen.findByRole('button', { name: '保存' }));
    await waitFor(() => expect(assign).toHaveBeenCalledWith('/login'));
    expect(localStorage.getItem('access_token')).toBeNull();

    assign.mockClear();
    localStorage.setItem('access_token', 'tok');
    mounted?.unmount();
    const { router } = mount();
    fireEvent.click(await screen.findByRole('button', { name: '退出登录' }));
    expect(await screen.findByText('登录账号')).toBeTruthy();
    expect(emailInput().value).toBe('');
    expect(localStorage.getItem('access_token')).toBeNull();
    expect(router.state.location.pathname).toBe('/preference');
    expect(assign).not.toHaveBeenCalled();
  });
});
