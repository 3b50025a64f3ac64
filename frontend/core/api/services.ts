import { ApiConfig, apiRequest, type CancellablePromise } from './core';
import type {
  AccessToken,
  AccountApplication,
  AnimateRequest,
  AppRelease,
  Cat,
  CatFromTraits,
  CatFromUploadForm,
  CatTask,
  CatUpdate,
  CreditsSummary,
  FeedbackRequest,
  LedgerEntry,
  LoginForm,
  Message,
  NewPassword,
  PagedList,
  PaymentReply,
  RechargeRequest,
  TaskReply,
  UpdatePassword,
  User,
  UserCreate,
  UserRegister,
  UserUpdate,
  UserUpdateMe,
} from './types';

const JSON_TYPE = 'application/json';
const VALIDATION = { 422: 'Validation Error' } as const;

export interface PageQuery {
  skip?: number;
  limit?: number;
}

export interface NamedPageQuery extends PageQuery {
  name?: string | null;
}

export class CatsService {
  static listDefaultCats(): CancellablePromise<PagedList<Cat>> {
    return apiRequest(ApiConfig, { method: 'GET', url: '/api/v1/cats/defaults' });
  }

  static listMyCats(data: NamedPageQuery = {}): CancellablePromise<PagedList<Cat>> {
    return apiRequest(ApiConfig, {
      method: 'GET',
      url: '/api/v1/cats/',
      query: { skip: data.skip, limit: data.limit, name: data.name },
    });
  }

  static listMarketCats(data: NamedPageQuery = {}): CancellablePromise<PagedList<Cat>> {
    return apiRequest(ApiConfig, {
      method: 'GET',
      url: '/api/v1/cats/market',
      query: { skip: data.skip, limit: data.limit, name: data.name },
    });
  }

  static purchaseMarketCat(data: { catId: string }): CancellablePromise<Message> {
    return apiRequest(ApiConfig, {
      method: 'POST',
      url: '/api/v1/cats/market/{cat_id}/purchase',
      path: { cat_id: data.catId },
      errors: { 409: 'Already in backpack', ...VALIDATION },
    });
  }

  static createCatFromTraits(data: { requestBody: CatFromTraits }): CancellablePromise<TaskReply> {
    return apiRequest(ApiConfig, {
      method: 'POST',
      url: '/api/v1/cats/from-traits',
      body: data.requestBody,
      mediaType: JSON_TYPE,
      errors: { 402: 'Insufficient credits', ...VALIDATION },
    });
  }

  static createCatFromUpload(data: { formData: CatFromUploadForm }): CancellablePromise<TaskReply> {
    return apiRequest(ApiConfig, {
      method: 'POST',
      url: '/api/v1/cats/from-upload',
      formData: { ...data.formData },
      errors: { 402: 'Insufficient credits', ...VALIDATION },
    });
  }

  static getMyMainCat(): CancellablePromise<Cat> {
    return apiRequest(ApiConfig, { method: 'GET', url: '/api/v1/cats/main' });
  }

  static getCatById(data: { catId: string }): CancellablePromise<Cat> {
    return apiRequest(ApiConfig, {
      method: 'GET',
      url: '/api/v1/cats/{cat_id}',
      path: { cat_id: data.catId },
      errors: VALIDATION,
    });
  }

  static updateCat(data: { catId: string; requestBody: CatUpdate }): CancellablePromise<Cat> {
    return apiRequest(ApiConfig, {
      method: 'PATCH',
      url: '/api/v1/cats/{cat_id}',
      path: { cat_id: data.catId },
      body: data.requestBody,
      mediaType: JSON_TYPE,
      errors: VALIDATION,
    });
  }

  static setMainCat(data: { catId: string }): CancellablePromise<Cat> {
    return apiRequest(ApiConfig, {
      method: 'PUT',
      url: '/api/v1/cats/{cat_id}/main',
      path: { cat_id: data.catId },
      errors: VALIDATION,
    });
  }

  static animateCat(data: { catId: string; requestBody: AnimateRequest }): CancellablePromise<TaskReply> {
    return apiRequest(ApiConfig, {
      method: 'POST',
      url: '/api/v1/cats/{cat_id}/animate',
      path: { cat_id: data.catId },
      body: data.requestBody,
      mediaType: JSON_TYPE,
      errors: { 402: 'Insufficient credits', ...VALIDATION },
    });
  }

  static getCatPrompt(data: { catId: string }): CancellablePromise<unknown> {
    return apiRequest(ApiConfig, {
      method: 'GET',
      url: '/api/v1/cats/{cat_id}/prompt',
      path: { cat_id: data.catId },
      errors: VALIDATION,
    });
  }
}

export class CreditsService {
  static getMyCredits(): CancellablePromise<CreditsSummary> {
    return apiRequest(ApiConfig, { method: 'GET', url: '/api/v1/credits/me' });
  }

  static listMyLedger(data: PageQuery = {}): CancellablePromise<PagedList<LedgerEntry>> {
    return apiRequest(ApiConfig, {
      method: 'GET',
      url: '/api/v1/credits/ledger',
      query: { skip: data.skip, limit: data.limit },
      errors: VALIDATION,
    });
  }

  static fakeRecharge(data: { requestBody: RechargeRequest }): CancellablePromise<PaymentReply> {
    return apiRequest(ApiConfig, {
      method: 'POST',
      url: '/api/v1/credits/fake-recharge',
      body: data.requestBody,
      mediaType: JSON_TYPE,
      errors: VALIDATION,
    });
  }

  static fakeBuyOnce(): CancellablePromise<PaymentReply> {
    return apiRequest(ApiConfig, { method: 'POST', url: '/api/v1/credits/fake-buy-once' });
  }
}

export class TasksService {
  static listMyTasks(data: { catId?: string | null; limit?: number } = {}): CancellablePromise<PagedList<CatTask>> {
    return apiRequest(ApiConfig, {
      method: 'GET',
      url: '/api/v1/tasks/',
      query: { cat_id: data.catId, limit: data.limit },
      errors: VALIDATION,
    });
  }

  static getTask(data: { taskId: string }): CancellablePromise<CatTask> {
    return apiRequest(ApiConfig, {
      method: 'GET',
      url: '/api/v1/tasks/{task_id}',
      path: { task_id: data.taskId },
      errors: VALIDATION,
    });
  }
}

export class LoginService {
  /** Declared url-encoded; the transport sends the form as multipart all the same. */
  static loginAccessToken(data: { formData: LoginForm }): CancellablePromise<AccessToken> {
    return apiRequest(ApiConfig, {
      method: 'POST',
      url: '/api/v1/login/access-token',
      formData: { ...data.formData },
      mediaType: 'application/x-www-form-urlencoded',
      errors: VALIDATION,
    });
  }

  static testToken(): CancellablePromise<User> {
    return apiRequest(ApiConfig, { method: 'POST', url: '/api/v1/login/test-token' });
  }

  static recoverPassword(data: { email: string }): CancellablePromise<Message> {
    return apiRequest(ApiConfig, {
      method: 'POST',
      url: '/api/v1/password-recovery/{email}',
      path: { email: data.email },
      errors: VALIDATION,
    });
  }

  static resetPassword(data: { requestBody: NewPassword }): CancellablePromise<Message> {
    return apiRequest(ApiConfig, {
      method: 'POST',
      url: '/api/v1/reset-password/',
      body: data.requestBody,
      mediaType: JSON_TYPE,
      errors: VALIDATION,
    });
  }

  static recoverPasswordHtmlContent(data: { email: string }): CancellablePromise<string> {
    return apiRequest(ApiConfig, {
      method: 'POST',
      url: '/api/v1/password-recovery-html-content/{email}',
      path: { email: data.email },
      errors: VALIDATION,
    });
  }
}

export class UsersService {
  static readUsers(data: PageQuery = {}): CancellablePromise<PagedList<User>> {
    return apiRequest(ApiConfig, {
      method: 'GET',
      url: '/api/v1/users/',
      query: { skip: data.skip, limit: data.limit },
      errors: VALIDATION,
    });
  }

  static createUser(data: { requestBody: UserCreate }): CancellablePromise<User> {
    return apiRequest(ApiConfig, {
      method: 'POST',
      url: '/api/v1/users/',
      body: data.requestBody,
      mediaType: JSON_TYPE,
      errors: VALIDATION,
    });
  }

  static readUserMe(): CancellablePromise<User> {
    return apiRequest(ApiConfig, { method: 'GET', url: '/api/v1/users/me' });
  }

  static deleteUserMe(): CancellablePromise<Message> {
    return apiRequest(ApiConfig, { method: 'DELETE', url: '/api/v1/users/me' });
  }

  static updateUserMe(data: { requestBody: UserUpdateMe }): CancellablePromise<User> {
    return apiRequest(ApiConfig, {
      method: 'PATCH',
      url: '/api/v1/users/me',
      body: data.requestBody,
      mediaType: JSON_TYPE,
      errors: VALIDATION,
    });
  }

  static updatePasswordMe(data: { requestBody: UpdatePassword }): CancellablePromise<Message> {
    return apiRequest(ApiConfig, {
      method: 'PATCH',
      url: '/api/v1/users/me/password',
      body: data.requestBody,
      mediaType: JSON_TYPE,
      errors: VALIDATION,
    });
  }

  static updateUserSettings(data: { requestBody: Record<string, unknown> }): CancellablePromise<unknown> {
    return apiRequest(ApiConfig, {
      method: 'PATCH',
      url: '/api/v1/users/me/settings',
      body: data.requestBody,
      mediaType: JSON_TYPE,
      errors: VALIDATION,
    });
  }

  static registerUser(data: { requestBody: UserRegister }): CancellablePromise<User> {
    return apiRequest(ApiConfig, {
      method: 'POST',
      url: '/api/v1/users/signup',
      body: data.requestBody,
      mediaType: JSON_TYPE,
      errors: VALIDATION,
    });
  }

  static readUserById(data: { userId: string }): CancellablePromise<User> {
    return apiRequest(ApiConfig, {
      method: 'GET',
      url: '/api/v1/users/{user_id}',
      path: { user_id: data.userId },
      errors: VALIDATION,
    });
  }

  static updateUser(data: { userId: string; requestBody: UserUpdate }): CancellablePromise<User> {
    return apiRequest(ApiConfig, {
      method: 'PATCH',
      url: '/api/v1/users/{user_id}',
      path: { user_id: data.userId },
      body: data.requestBody,
      mediaType: JSON_TYPE,
      errors: VALIDATION,
    });
  }

  static deleteUser(data: { userId: string }): CancellablePromise<Message> {
    return apiRequest(ApiConfig, {
      method: 'DELETE',
      url: '/api/v1/users/{user_id}',
      path: { user_id: data.userId },
      errors: VALIDATION,
    });
  }
}

export class SupportService {
  static applyForAccount(data: { requestBody: AccountApplication }): CancellablePromise<Message> {
    return apiRequest(ApiConfig, {
      method: 'POST',
      url: '/api/v1/support/account-applications',
      body: data.requestBody,
      mediaType: JSON_TYPE,
      errors: VALIDATION,
    });
  }

  static submitFeedback(data: { requestBody: FeedbackRequest }): CancellablePromise<Message> {
    return apiRequest(ApiConfig, {
      method: 'POST',
      url: '/api/v1/support/feedback',
      body: data.requestBody,
      mediaType: JSON_TYPE,
      errors: VALIDATION,
    });
  }

  static getAppVersion(): CancellablePromise<AppRelease> {
    return apiRequest(ApiConfig, {
      method: 'GET',
      url: '/api/v1/support/app-version',
      errors: { 404: 'No release published' },
    });
  }
}
