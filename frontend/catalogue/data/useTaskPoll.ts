// The user's generation tasks: polled while one is unfinished, a finished one refreshes what it
// changed, and the backpack follows a running task's cat every 8 s.

import { useEffect, useMemo, useRef } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { myCatTasksKey, myCatTasksQuery, refresh, refreshPlans, type CatTask, type PagedList } from '@/core/api';
import { isCatalogueSection } from './hooks';
import { BACKPACK_REFRESH_MS, anyLatestTaskRunning, latestTaskByCat, noteTaskStatuses, taskPollInterval } from './tasks';

export function useTaskPoll(token: string | null, loggedIn: boolean, activeSection: string) {
  const client = useQueryClient();
  const taskStatusSeen = useRef(new Map<string, string>());
  const tasks = useQuery({
    ...myCatTasksQuery(token),
    enabled: loggedIn && isCatalogueSection(activeSection),
    refetchInterval: (query) => taskPollInterval(query.state.data),
    // The window is only hidden when closed: a hidden page must still see its tasks finish.
    refetchIntervalInBackground: true,
  });
  const latest = useMemo(() => latestTaskByCat(tasks.data?.data), [tasks.data]);
  const anyTaskRunning = anyLatestTaskRunning(latest);

  // Finished tasks: every write of this token's task list is walked, the page's own too, so a
  // task accepted by an order is first seen "pending" even if it finishes before the next poll.
  useEffect(() => {
    if (!token) return;
    return client.getQueryCache().subscribe((event) => {
      if (event.type !== 'updated' || event.action.type !== 'success') return;
      const key = event.query.queryKey;
      const own = myCatTasksKey(token);
      if (key.length !== own.length || key[0] !== own[0] || key[1] !== own[1]) return;
      const list = event.action.data as PagedList<CatTask> | undefined;
      if (!list || !Array.isArray(list.data)) return;
      if (!noteTaskStatuses(list.data, taskStatusSeen.current)) return;
      void refresh(client, refreshPlans.afterTaskFinished(token));
    });
  }, [client, token]);

  // The backpack follows a running task's cat every 8 s.
  const backpackRefresh = loggedIn && anyTaskRunning && activeSection === 'backpack';
  useEffect(() => {
    if (!backpackRefresh) return;
    const timer = setInterval(() => void refresh(client, refreshPlans.afterMyCatsChange(token)), BACKPACK_REFRESH_MS);
    return () => clearInterval(timer);
  }, [backpackRefresh, client, token]);

  return { tasks: tasks.data?.data ?? ([] as CatTask[]), latestTaskByCat: latest, anyTaskRunning };
}
