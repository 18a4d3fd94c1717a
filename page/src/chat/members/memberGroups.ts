// The member pane's groups: hoisted custom roles of online members, "Online", the server's bots
// and webhooks, then "Offline".
import type { Channel, Member, Role } from "../../core/store/appStore";
import { webhookProviderLabel, type IntegrationsInfo } from "../../core/integrations/integrationRecords";
import { displayName } from "../../core/memberRecords";

const ONLINE = new Set(["online", "away", "do_not_disturb"]);

export interface MemberGroup {
  key: string;
  label: string;
  color?: string;
  offline: boolean;
  members: Member[];
}

export const isOnline = (status: string | undefined) => status !== undefined && ONLINE.has(status);

const byName = (a: Member, b: Member) => displayName(a).localeCompare(displayName(b));

export function memberGroups(members: readonly Member[], roles: readonly Role[], presences: Record<string, string>): MemberGroup[] {
  const shownRoles = roles.filter((role) => (role.display ?? "none") !== "none" && !role.isBuiltIn);
  const roleGroups = shownRoles.map<MemberGroup>((role) => ({
    key: `role:${role.id}`,
    label: role.name,
    color: role.color,
    offline: false,
    members: [],
  }));
  const online: MemberGroup = { key: "online", label: "Online", offline: false, members: [] };
  const offline: MemberGroup = { key: "offline", label: "Offline", offline: true, members: [] };

  for (const member of members) {
    if (!isOnline(presences[member.publicKey])) {
      offline.members.push(member);
      continue;
    }
    const held = new Set((member.customRoles ?? []).map((role) => String(role.id)));
    const index = shownRoles.findIndex((role) => held.has(String(role.id)));
    (index >= 0 ? roleGroups[index]! : online).members.push(member);
  }
  return [...roleGroups, online, offline]
    .filter((group) => group.members.length > 0)
    .map((group) => ({ ...group, members: [...group.members].sort(byName) }));
}

export const groupHeader = (group: { label: string; count: number }) => `${group.label} — ${group.count}`;

export interface BotEntry {
  id: string;
  name: string;
  avatar: string | null;
  enabled: boolean;
}

export interface WebhookEntry {
  id: string;
  /** "<name> Hook". */
  name: string;
  /** The service's label, and " → #<channel>" when it posts into a listed channel. */
  detail: string;
}

/** The server's bots (only while bots are enabled) and webhooks, each sorted by name. */
export function integrationGroups(info: IntegrationsInfo, channels: readonly Channel[]): { bots: BotEntry[]; webhooks: WebhookEntry[] } {
  const bots = info.botsEnabled
    ? info.bots
        .map((bot) => ({ id: bot.id, name: bot.name, avatar: bot.avatar, enabled: bot.enabled }))
        .sort((a, b) => a.name.localeCompare(b.name))
    : [];
  const webhooks = [...info.webhooks]
    .sort((a, b) => a.name.localeCompare(b.name))
    .map((hook) => {
      const channel = channels.find((c) => String(c.id) === hook.channelId);
      const label = webhookProviderLabel(hook.provider);
      return { id: hook.id, name: `${hook.name} Hook`, detail: channel ? `${label} → #${channel.name}` : label };
    });
  return { bots, webhooks };
}
