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
