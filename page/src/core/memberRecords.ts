// Members as the main screen keeps them, from GET /members and MEMBER_JOINED.
import type { Member, MemberRole } from "./store/appStore";

type Raw = Record<string, unknown>;

const text = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);
const flag = (value: unknown) => value === true;

function customRolesOf(value: unknown): MemberRole[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((role): role is Raw => typeof role === "object" && role !== null)
    .map((role) => ({ id: String(role.id), name: String(role.name ?? ""), color: text(role.color) }));
}

export function memberFromList(raw: Raw): Member {
  return {
    username: text(raw.username) ?? "Unknown",
    publicKey: text(raw.publicKey) ?? "",
    status: "online",
    avatarUrl: text(raw.pfp) ?? text(raw.avatarUrl),
    role: text(raw.role),
    joinedAt: raw.joinedAt === undefined || raw.joinedAt === null ? undefined : String(raw.joinedAt),
    nickname: text(raw.nickname) ?? null,
    customRoles: customRolesOf(raw.customRoles),
    voiceBanned: flag(raw.voiceBanned),
    chatBanned: flag(raw.chatBanned),
    timedOut: flag(raw.timedOut),
    serverMuted: flag(raw.serverMuted),
    serverDeafened: flag(raw.serverDeafened),
    timeoutUntil: text(raw.timeoutUntil) ?? null,
  };
}

export function membersFromList(value: unknown): Member[] | null {
  if (!Array.isArray(value)) return null;
  return value.filter((raw): raw is Raw => typeof raw === "object" && raw !== null).map(memberFromList);
}

export function joinedMember(raw: Raw): Member {
  return {
    username: text(raw.username) ?? "Unknown",
    publicKey: text(raw.publicKey) ?? "",
    status: "online",
    avatarUrl: text(raw.pfp),
    role: text(raw.role) ?? "member",
    joinedAt: raw.joinedAt === undefined || raw.joinedAt === null ? undefined : String(raw.joinedAt),
    customRoles: [],
  };
}

export const displayName = (member: Pick<Member, "nickname" | "username">) => member.nickname || member.username;
