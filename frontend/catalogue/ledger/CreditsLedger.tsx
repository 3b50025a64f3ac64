// The section "credits": the latest credit movements, newest as the server orders them.

import { useQuery } from '@tanstack/react-query';
import { Card, Skeleton } from '@/kit';
import { apiErrorMessage, type LedgerEntry } from '@/core/api';
import { creditsLedgerQuery } from '@/core/api/queries';
import { useLanguage, useT } from '@/core/i18n/useLanguage';
import { useAccountSession } from '@/core/session';
import { formatLedgerDate, ledgerReasonLabel, shownValue } from './ledgerText';

export interface LedgerRowProps {
  entry: LedgerEntry;
}

export function LedgerRow({ entry }: LedgerRowProps) {
  const lang = useLanguage();
  const tr = useT();
  const amount = entry.amount as unknown;
  const gain = typeof amount === 'number' && amount > 0;
  return (
    <div
      style={{
        display: 'flex',
        justifyContent: 'space-between',
        alignItems: 'flex-start',
        gap: 12,
        padding: '10px 0',
        borderBottom: '1px solid rgba(0,0,0,0.06)',
      }}
    >
      <div style={{ minWidth: 0 }}>
        <div style={{ fontWeight: 700, fontSize: 13 }}>{tr(ledgerReasonLabel(entry.reason))}</div>
        <div style={{ marginTop: 2, fontSize: 11, color: 'var(--animal-text-color-secondary, #9f927d)' }}>
          {`${formatLedgerDate(entry.created_at, lang)} · ${tr('creditsLedgerBalanceAfter')} ${shownValue(entry.balance_after)}`}
        </div>
      </div>
      <div style={{ fontWeight: 800, fontSize: 14, flexShrink: 0, color: gain ? '#5a9e3a' : '#c45c4a' }}>
        {gain ? `+${shownValue(amount)}` : shownValue(amount)}
      </div>
    </div>
  );
}

// Entries come as the server sends them: a missing or repeated id still gets a row of its own.
function rowKeys(entries: readonly LedgerEntry[]): string[] {
  const seen = new Set<string>();
  return entries.map((entry, index) => {
    const id = typeof entry?.id === 'string' ? entry.id : '';
    const key = id !== '' && !seen.has(id) ? id : `#${index}:${id}`;
    seen.add(key);
    return key;
  });
}

export function CreditsLedger() {
  const lang = useLanguage();
  const tr = useT();
  const { token } = useAccountSession();
  const ledger = useQuery(creditsLedgerQuery(token));

  if (!token) return <Card type="dashed">{tr('creditsLedgerLoginHint')}</Card>;
  if (ledger.isPending) {
    return (
      <div style={{ width: '100%', padding: '12px 0' }}>
        <Skeleton variant="paragraph" rows={5} />
      </div>
    );
  }
  const entries = Array.isArray(ledger.data?.data) ? ledger.data.data.filter((e) => e && typeof e === 'object') : [];
  if (entries.length > 0) {
    const keys = rowKeys(entries);
    return (
      <Card>
        <div style={{ display: 'flex', flexDirection: 'column', gap: 4 }}>
          {entries.map((entry, i) => (
            <LedgerRow key={keys[i]} entry={entry} />
          ))}
        </div>
      </Card>
    );
  }
  // A ledger that could not be read says so instead of claiming there is nothing.
  const failed = ledger.isError || (ledger.data !== undefined && !Array.isArray(ledger.data?.data));
  return <Card type="dashed">{failed ? apiErrorMessage(ledger.error, lang) : tr('creditsLedgerEmpty')}</Card>;
}
