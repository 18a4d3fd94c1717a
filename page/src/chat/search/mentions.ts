// Mentions written as "@" and a public key, shown as the member's name.
import type { Member } from "../../core/store/appStore";

const KEY_MENTION = /(?<![A-Za-z0-9_])@([A-Za-z0-9_-]{32,})(?![A-Za-z0-9_])/g;

export function renderMentions(text: string, members: readonly Pick<Member, "publicKey" | "username" | "nickname">[]): string {
  if (!text.includes("@")) return text;
  const byKey = new Map(members.map((m) => [m.publicKey, m]));
  return text.replace(KEY_MENTION, (_whole, key: string) => {
    const member = byKey.get(key);
    if (member) return `@${member.nickname || member.username}`;
    return `@${key.slice(0, 8)}`;
  });
}
