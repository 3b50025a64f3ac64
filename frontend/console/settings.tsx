import { useAccountSession } from '@/core/session';
import { Tabs, TabsContent, TabsList, TabsTrigger } from './ui/controls';
import { DeleteAccountSection } from './settings/DeleteAccountSection';
import { PasswordSection } from './settings/PasswordSection';
import { ProfileSection } from './settings/ProfileSection';

const TABS = [
  { value: 'my-profile', title: 'My profile' },
  { value: 'password', title: 'Password' },
  { value: 'danger-zone', title: 'Danger zone' },
] as const;

export function UserSettingsPage() {
  const { user } = useAccountSession();
  if (!user) return null;
  return (
    <div data-testid="settings-page" className="flex flex-col gap-6">
      <div>
        <h1 className="text-2xl font-bold tracking-tight">User Settings</h1>
        <p className="text-muted-foreground">Manage your account settings and preferences</p>
      </div>
      {/* Radix keeps only the chosen tab's content mounted, so a switch drops what was typed. */}
      <Tabs defaultValue="my-profile">
        <TabsList>
          {TABS.map((tab) => (
            <TabsTrigger key={tab.value} value={tab.value}>
              {tab.title}
            </TabsTrigger>
          ))}
        </TabsList>
        <TabsContent value="my-profile">
          <ProfileSection user={user} />
        </TabsContent>
        <TabsContent value="password">
          <PasswordSection />
        </TabsContent>
        <TabsContent value="danger-zone" className="pt-4">
          <DeleteAccountSection />
        </TabsContent>
      </Tabs>
    </div>
  );
}

export const component = UserSettingsPage;
