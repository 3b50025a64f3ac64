import { API_SERVER_ORIGIN } from '@/core/api/core';

/** The picture of a signed-in user who has none of their own, on the back end's image host. */
export const defaultAvatarUrl = `${API_SERVER_ORIGIN}/static/avatars/default.png`;
