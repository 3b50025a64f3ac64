// Server records as the pages read and send them (wire names). Other fields are ignored.

export interface User {
  id: string;
  email: string;
  full_name: string | null;
  is_superuser: boolean;
  is_active: boolean;
  avatar?: string | null;
  /** Missing when the server sent no finite number. */
  credits?: number;
}

export interface Cat {
  id: string;
  name: string;
  is_public: boolean;
  /** Market lists only. */
  in_backpack?: boolean;
  image_url: string | null;
  gif_url: string | null;
  image_cute_url: string | null;
  gif_cute_url: string | null;
  gif_sleep_url: string | null;
}

export type CatTaskStatus = 'pending' | 'running' | 'success' | 'failed';

export interface CatTask {
  id: string;
  cat_id: string | null;
  status: CatTaskStatus;
  progress: number;
  message: string | null;
  error: string | null;
}

export interface CreditPackage {
  id: string;
  label_zh: string;
  label_en: string;
  credits: number;
  price_cny: number;
}

export interface CreditsSummary {
  credits?: number;
  image_cost?: number;
  gif_cost?: number;
  generate_cost?: number;
  buy_once_price_cny?: number;
  packages?: CreditPackage[];
}

export interface LedgerEntry {
  id: string;
  /** Missing when the server sent no finite number. */
  amount?: number;
  reason: string;
  created_at: string;
  balance_after?: number;
}

export interface PagedList<T> {
  data: T[];
  count: number;
}

export interface AppRelease {
  version: string;
  download_url: string;
}

export interface AccessToken {
  access_token: string;
  token_type?: string;
}

export interface PaymentReply {
  message?: string;
}

export interface TaskReply {
  task: CatTask;
}

export interface Message {
  message: string;
}

// Error body: `{ detail: ApiErrorDetail }`.
export interface ApiErrorCode {
  error: string;
  params?: Record<string, unknown>;
}

export interface ValidationItem {
  msg: string;
  loc?: Array<string | number>;
  type?: string;
}

export type ApiErrorDetail = ApiErrorCode | ValidationItem[] | string;

export interface ApiErrorBody {
  detail: ApiErrorDetail;
}

// Request bodies.

export interface CatFromTraits {
  name: string | null;
  breed: string;
  art_style: string;
  face: string;
  body: string;
  fur_color: string;
  fur_length: string;
  fur_texture: string;
  user_note: string | null;
}

export interface CatFromUploadForm {
  image: Blob;
  art_style: string;
  name?: string | null;
  background?: string | null;
}

export interface CatUpdate {
  name: string;
}

export type AnimateAction = 'walk' | 'cute';

export interface AnimateRequest {
  action: AnimateAction;
  cute_style?: string;
}

export interface RechargeRequest {
  package_id: string;
}

export interface LoginForm {
  username: string;
  password: string;
  grant_type?: string | null;
  scope?: string;
  client_id?: string | null;
  client_secret?: string | null;
}

export interface NewPassword {
  new_password: string;
  token: string;
}

export interface UserCreate {
  email: string;
  full_name?: string | null;
  password: string;
  confirm_password?: string;
  is_superuser?: boolean;
  is_active?: boolean;
}

export interface UserUpdateMe {
  full_name?: string | null;
  email?: string;
}

export interface UpdatePassword {
  current_password: string;
  new_password: string;
  confirm_password?: string;
}

export interface UserRegister {
  email: string;
  password: string;
  full_name?: string | null;
}

export interface UserUpdate {
  email?: string;
  full_name?: string | null;
  is_superuser?: boolean;
  is_active?: boolean;
  password?: string;
}

export interface AccountApplication {
  email: string;
}

export interface FeedbackRequest {
  content: string;
  contact_email: string | null;
}
