// The member pane's groups: hoisted custom roles of online members, "Online", then "Offline".
import type { Member, Role } from "../../core/store/appStore";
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

export const groupHeader = (group: Pick<MemberGroup, "label" | "members">) => `${group.label} — ${group.members.length}`;
