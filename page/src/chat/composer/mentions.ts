// Mention completion: who can be mentioned for a query, in a fixed order, and how inserted
// labels become what is sent.
import type { Member, Role } from "../../core/store/appStore";

/** A bot as the composer needs it: enabled, and its grants per channel. */
export interface ComposerBot {
  id: string;
  name: string;
  enabled: boolean;
  grants: readonly { channelId: string; level: string }[];
}

export interface MentionCandidate {
  kind: "everyone" | "role" | "member" | "bot";
  /** Unique within the list. */
  key: string;
  /** What is inserted after "@". */
  label: string;
  /** What is sent after "@": a member's public key, else the label itself. */
  value: string;
  /** The user name, shown beside a nickname that differs from it. */
  detail?: string;
  color?: string;
}

export type MentionMap = ReadonlyMap<string, string>;

const byName = (a: { name: string }, b: { name: string }) => a.name.localeCompare(b.name);

export const botsWithGrantIn = (bots: readonly ComposerBot[], channelId: string) =>
  bots.filter((bot) => bot.enabled && bot.grants.some((grant) => String(grant.channelId) === channelId)).sort(byName);

export function mentionCandidates(
  query: string,
  sources: { roles: readonly Role[]; members: readonly Member[]; bots: readonly ComposerBot[]; channelId: string },
): MentionCandidate[] {
  const q = query.toLowerCase();
  const has = (text: string | null | undefined) => (text ?? "").toLowerCase().includes(q);
  const list: MentionCandidate[] = [];
  if ("everyone".startsWith(q)) list.push({ kind: "everyone", key: "everyone", label: "everyone", value: "everyone" });
  for (const role of sources.roles) {
    if (has(role.name)) list.push({ kind: "role", key: `role:${role.id}`, label: role.name, value: role.name, color: role.color });
  }
  for (const member of sources.members) {
    const label = member.nickname || member.username;
    if (!has(label) && !has(member.username)) continue;
    list.push({
      kind: "member",
      key: `member:${member.publicKey}`,
      label,
      value: member.publicKey,
      detail: label !== member.username ? member.username : undefined,
    });
  }
  for (const bot of botsWithGrantIn(sources.bots, sources.channelId)) {
    if (has(bot.name)) list.push({ kind: "bot", key: `bot:${bot.id}`, label: bot.name, value: bot.name });
  }
  return list;
}

const escapeRegExp = (text: string) => text.replace(/[\\^$.*+?()[\]{}|/]/g, "\\$&");

/** Every "@label" of a recorded label not followed by a word character becomes "@value"; longest labels win. */
export function convertMentions(text: string, map: MentionMap): string {
  const labels = [...map.keys()].filter((label) => label !== "").sort((a, b) => b.length - a.length);
  if (labels.length === 0) return text;
  // One pass, so a replaced value is never matched again by a shorter label.
  const pattern = new RegExp(`@(${labels.map(escapeRegExp).join("|")})(?![\\p{L}\\p{N}_])`, "gu");
  return text.replace(pattern, (_match, label: string) => `@${map.get(label)}`);
}

/** The text before the caret with a whole recorded mention removed, or null when none ends there. */
export function withoutMentionBefore(beforeCaret: string, map: MentionMap): string | null {
  const label = [...map.keys()]
    .filter((l) => l !== "" && beforeCaret.endsWith(`@${l}`))
    .sort((a, b) => b.length - a.length)[0];
  return label === undefined ? null : beforeCaret.slice(0, beforeCaret.length - label.length - 1);
}
