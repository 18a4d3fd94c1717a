// The view of each settings tab.
import type { ComponentType } from "react";
import { AuditLogTab } from "../auditLog/AuditLogTab";
import { BotsTab } from "../bots/BotsTab";
import { ArrangeChannelsTab } from "../channelAccess/ArrangeChannelsTab";
import { ChannelsTab } from "../channelAccess/ChannelsTab";
import { DefaultRolesPanel } from "../roles/DefaultRolesPanel";
import { MembersRolesPanel } from "../roles/MembersRolesPanel";
import { RolesEditor } from "../roles/RolesEditor";
import { IntegrationsTab } from "./IntegrationsTab";
import { ModerationTab } from "./ModerationTab";
import type { SettingsTabId } from "../../core/permissions/settingsTabs";
import { ActivityTab, NotificationsTab } from "./SwitchSettingTab";
import { WebhooksTab } from "../webhooks/WebhooksTab";

type TabView = ComponentType<{ serverUrl: string }>;

export const SETTINGS_TAB_VIEWS: Record<SettingsTabId, TabView> = {
  integrations: IntegrationsTab,
  webhooks: WebhooksTab,
  bots: BotsTab,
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
