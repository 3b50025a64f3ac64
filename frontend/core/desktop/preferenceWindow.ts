// Opening the settings window "preference", and the events that tell it what to show.

import { Window, emit, emitTo, isInShell, preferenceWindowLabel, tryInShell } from '@/shell';
import { windowListed } from './petWindowLookup';

/** Sent to window "preference" to open the feedback form. */
export const openFeedbackEvent = 'purrbox-open-feedback';
/** Sent to window "preference" with the name of a setting to show. */
export const openSettingEvent = 'purrbox-open-setting';
/** The settings the preference window can be opened at. */
export type ShownSetting = 'passThrough';

async function sendToPreference(event: string, payload?: unknown): Promise<void> {
  try {
    await emitTo(preferenceWindowLabel, event, payload);
  } catch {
    await emit(event, payload);
  }
}

/** Sent once at once and once more a moment later, for a page that was not listening yet. */
async function sendTwice(event: string, payload?: unknown): Promise<void> {
  await sendToPreference(event, payload);
  setTimeout(() => {
    sendToPreference(event, payload).catch(() => {});
  }, 200);
}

export interface OpenPreferenceOptions {
  feedback?: boolean;
  /** Opened on the section that holds this setting, its control in view. */
  setting?: ShownSetting;
}

export async function openPreferenceWindow(options: OpenPreferenceOptions = {}): Promise<void> {
  const feedback = options.feedback === true;
  if (!isInShell()) {
    window.location.assign(feedback ? '/preference?feedback=1' : '/preference');
    return;
  }
  // On failure the preference window stays as it was.
  await tryInShell(async () => {
    if (!(await windowListed(preferenceWindowLabel))) return;
    const preference = new Window(preferenceWindowLabel);
    await preference.show();
    await preference.setFocus();
    if (options.setting) await sendTwice(openSettingEvent, options.setting);
    if (feedback) await sendTwice(openFeedbackEvent);
  });
}
