import type { ReactNode } from 'react';
import { Card } from '@/kit/card/Card';
import { Cursor } from '@/kit/cursor/Cursor';
import { Title } from '@/kit/title/Title';
import { appIconUrl } from '@/core/components';

export interface AuthCardProps {
  title: string;
  children?: ReactNode;
  footer?: ReactNode;
}

/** The card-shaped page of the stand-alone login and account-application pages. */
export function AuthCard({ title, children, footer }: AuthCardProps) {
  return (
    <Cursor>
      <div
        style={{
          minHeight: '100vh',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          padding: 24,
          boxSizing: 'border-box',
          background: 'var(--animal-bg-color, #f8f8f0)',
          fontFamily: 'var(--animal-font-family)',
          color: 'var(--animal-text-color, #794f27)',
        }}
      >
        <div style={{ width: '100%', maxWidth: 420 }}>
          <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 12, marginBottom: 20 }}>
            <img src={appIconUrl} alt="PurrBox" width={72} height={72} style={{ width: 72, height: 72, borderRadius: 18, objectFit: 'cover' }} />
            <Title size="large">{title}</Title>
          </div>
          <Card>
            <div style={{ display: 'flex', flexDirection: 'column', gap: 16 }}>{children}</div>
          </Card>
          {footer !== undefined && footer !== null ? (
            <div style={{ marginTop: 16, textAlign: 'center', fontSize: 13, color: 'var(--animal-text-color-secondary)' }}>{footer}</div>
          ) : null}
        </div>
      </div>
    </Cursor>
  );
}
