// Who wrote a message: the user themself, a member of the server, or someone else whose
// profile is looked up (for example a sender who has left).
import { useEffect, useState } from "react";
import { fetchUserProfile } from "../../core/api";
import { useAppStore, type Member } from "../../core/store/appStore";

export interface SenderProfile {
  displayName: string | null;
  username: string | null;
  avatarUrl: string | null;
  member: Member | null;
}

export interface SelfInfo {
  publicKey: string;
  username: string;
  pfp?: string | null;
}

const EMPTY: SenderProfile = { displayName: null, username: null, avatarUrl: null, member: null };

export function useMemberProfile(serverUrl: string, senderId: string, self: SelfInfo | null, skip = false): SenderProfile {
  const member = useAppStore((s) => (skip ? undefined : s.members[serverUrl]?.find((m) => m.publicKey === senderId)));
  const version = useAppStore((s) => s.profileVersions[senderId] ?? 0);
  const isSelf = self !== null && self.publicKey === senderId;
  const lookUp = !skip && !isSelf && !member && senderId !== "";
  const [fetched, setFetched] = useState<SenderProfile | null>(null);

  useEffect(() => {
    if (!lookUp) return;
    let live = true;
    fetchUserProfile(serverUrl, senderId)
      .then((profile) => {
        if (!live || !profile) return;
        setFetched({
          displayName: profile.nickname || profile.username || null,
          username: profile.username ?? null,
          avatarUrl: typeof profile.pfp === "string" && profile.pfp ? profile.pfp : null,
          member: null,
        });
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [lookUp, serverUrl, senderId, version]);

  if (skip) return EMPTY;
  if (isSelf) {
    return {
      displayName: member?.nickname || self.username || null,
      username: self.username,
      avatarUrl: self.pfp || null,
      member: member ?? null,
    };
  }
  if (member) {
    return { displayName: member.nickname || member.username || null, username: member.username, avatarUrl: member.avatarUrl ?? null, member };
  }
  return fetched ?? EMPTY;
}

const AVATAR_COLORS = ["#5865f2", "#3ba55d", "#faa61a", "#ed4245", "#eb459e", "#9b59b6", "#1abc9c", "#e67e22", "#3498db", "#2ecc71", "#e91e63", "#607d8b"];

/** FNV-1a over the key's UTF-16 units: the same key always gets the same picture. */
export function avatarIndex(publicKey: string): number {
  if (!publicKey) return 0;
  let hash = 0x811c9dc5;
  for (let i = 0; i < publicKey.length; i += 1) {
    hash ^= publicKey.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193);
  }
  return (hash >>> 0) % 12;
}

export const fallbackAvatarColor = (publicKey: string) => AVATAR_COLORS[avatarIndex(publicKey)]!;
