// Mentions written as "@" and a public key, shown with the member's name.
import type { Member } from "../../core/store/appStore";

const KEY_MENTION = /@([A-Za-z0-9_-]{32,})/g;

export function mentionsAsNames(content: string, members: readonly Member[]): string {
  return content.replace(KEY_MENTION, (_match, key: string) => {
    const member = members.find((m) => m.publicKey === key);
    return `@${member?.nickname || member?.username || key.slice(0, 8)}`;
  });
}
