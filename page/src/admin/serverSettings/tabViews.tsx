// The view of each settings tab. Tabs whose screens are not built yet show a quiet note.
import type { ComponentType } from "react";
import { AuditLogTab } from "../auditLog/AuditLogTab";
import { ArrangeChannelsTab } from "../channelAccess/ArrangeChannelsTab";
import { ChannelsTab } from "../channelAccess/ChannelsTab";
import { DefaultRolesPanel } from "../roles/DefaultRolesPanel";
import { MembersRolesPanel } from "../roles/MembersRolesPanel";
import { RolesEditor } from "../roles/RolesEditor";
import { MUTED } from "../adminUi";
import { IntegrationsTab } from "./IntegrationsTab";
import { ModerationTab } from "./ModerationTab";
import type { SettingsTabId } from "./settingsTabs";
import { ActivityTab, NotificationsTab } from "./SwitchSettingTab";

type TabView = ComponentType<{ serverUrl: string }>;

const notYet = (what: string): TabView =>
  function NotYet() {
    return <div style={{ color: MUTED, fontSize: 13 }}>{what} will be managed here.</div>;
  };

export const SETTINGS_TAB_VIEWS: Record<SettingsTabId, TabView> = {
  integrations: IntegrationsTab,
  webhooks: notYet("Webhooks"),
  bots: notYet("Bots"),
  moderation: ModerationTab,
  notifications: NotificationsTab,
  activity: ActivityTab,
  channels: ChannelsTab,
  "arrange-channels": ArrangeChannelsTab,
  roles: RolesEditor,
  members: MembersRolesPanel,
  "default-roles": DefaultRolesPanel,
  "audit-log": AuditLogTab,
};
