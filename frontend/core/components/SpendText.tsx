// The cost sentence of a paid order ("确认花费 {cost} 积分…"), one wording for the catalogue's
// order dialogs and the cat window's unlock dialog.
import { useT } from '@/core/i18n/useLanguage';

/** A spend question with its "{cost}" drawn as a bold number. */
export function SpendText({ textKey, cost }: { textKey: 'confirmDesktopGifSpend' | 'confirmCuteGifSpend'; cost: number }) {
  const text = useT()(textKey);
  const at = text.indexOf('{cost}');
  const before = at < 0 ? text : text.slice(0, at);
  const after = at < 0 ? '' : text.slice(at + '{cost}'.length);
  return (
    <p style={{ margin: 0, fontSize: 14, lineHeight: 1.6, fontWeight: 600 }}>
      {before}
      {at < 0 ? null : <b style={{ fontWeight: 800, color: '#111', fontSize: 16 }}>{cost}</b>}
      {after}
    </p>
  );
}
