// Who wrote a message: the user themself, a member of the server, or someone else whose
// profile is looked up (for example a sender who has left).
import { useEffect, useMemo, useState } from "react";
import { fetchUserProfile, knownUserProfile, type UserProfile } from "../../core/api";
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
  // A profile already in memory shows at once: a row mounted for it renders only once.
  const [fetched, setFetched] = useState<UserProfile | null>(() => (lookUp ? knownUserProfile(senderId) : null));

  useEffect(() => {
    if (!lookUp) return;
    let live = true;
    fetchUserProfile(serverUrl, senderId)
      .then((profile) => {
        if (live && profile) setFetched(profile);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [lookUp, serverUrl, senderId, version]);

  const selfName = isSelf ? self.username : "";
  const selfPicture = isSelf ? self.pfp || null : null;
  // One record while its inputs hold: the rows it is passed down to are memoised on their props.
  return useMemo(() => {
    if (skip) return EMPTY;
    if (isSelf) {
      return { displayName: member?.nickname || selfName || null, username: selfName, avatarUrl: selfPicture, member: member ?? null };
    }
    if (member) {
      return { displayName: member.nickname || member.username || null, username: member.username, avatarUrl: member.avatarUrl ?? null, member };
    }
    if (!fetched) return EMPTY;
    return {
      displayName: fetched.nickname || fetched.username || null,
      username: fetched.username ?? null,
      avatarUrl: typeof fetched.pfp === "string" && fetched.pfp ? fetched.pfp : null,
      member: null,
    };
  }, [skip, isSelf, selfName, selfPicture, member, fetched]);
}
