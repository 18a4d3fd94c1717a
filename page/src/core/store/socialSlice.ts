// Friends, friend requests and the direct-message conversations with their unread counts.
import { writeIdentityCache } from "../cache/identityScope";
import { loadDmHistory, saveDmHistory } from "../localStore/dmHistory";
import { CACHE_KEYS } from "./persisted";
import { change, putKey, type Slice } from "./sliceTools";
import type { DmConversation, DmEntry, Friend, FriendRequest, OutgoingFriendRequest } from "./types";

const DM_HISTORY_LIMIT = 50;

// The conversation format's owner cleans entries before they are cached (deleted messages
// lose their bodies); until it registers its cleaner the entries are cached as they are.
type DmCleaner = (entries: DmEntry[]) => DmEntry[];
let cleanDmEntries: DmCleaner = (entries) => entries;

export function setDmHistoryCleaner(cleaner: DmCleaner): void {
  cleanDmEntries = cleaner;
}

export function storedDmHistory(entries: DmEntry[]): DmEntry[] {
  const confirmed = entries.filter((entry) => !entry.status);
  return cleanDmEntries(confirmed).slice(-DM_HISTORY_LIMIT);
}

function persistDmHistory(friendKey: string, entries: DmEntry[]) {
  void saveDmHistory(friendKey, storedDmHistory(entries));
}

export async function loadCachedDirectMessages(friendKey: string): Promise<DmEntry[]> {
  const value = await loadDmHistory(friendKey);
  if (!Array.isArray(value)) return [];
  return value.filter((entry): entry is DmEntry => typeof entry === "object" && entry !== null && typeof entry.id === "number");
}

export interface SocialSlice {
  friends: Friend[];
  incomingFriendRequests: Record<string, FriendRequest[]>;
  outgoingFriendRequests: Record<string, OutgoingFriendRequest[]>;
  dmCache: Record<string, DmConversation>;
  dmUnread: Record<string, number>;
  activeDmFriendPublicKey: string | null;

  setFriends(friends: Friend[]): void;
  addFriend(friend: Friend): void;
  removeFriend(publicKey: string): void;
  markFriendVerified(publicKey: string): void;
  setIncomingFriendRequests(server: string, requests: FriendRequest[]): void;
  addIncomingFriendRequest(server: string, request: FriendRequest): void;
  removeIncomingFriendRequest(server: string, id: string): void;
  setOutgoingFriendRequests(server: string, requests: OutgoingFriendRequest[]): void;
  addOutgoingFriendRequest(server: string, request: OutgoingFriendRequest): void;
  removeOutgoingFriendRequest(server: string, id: string): void;
  setDirectMessages(friendKey: string, entries: DmEntry[]): void;
  appendDirectMessage(friendKey: string, entry: DmEntry): void;
  replaceDirectMessage(friendKey: string, oldId: number, entry: DmEntry): void;
  setDmUnreadCount(friendKey: string, count: number): void;
  incrementDmUnread(friendKey: string): void;
  markDmRead(friendKey: string): void;
  setActiveDmFriendPublicKey(publicKey: string | null): void;
}

function upsertById<T extends { id: string }>(list: T[], item: T): T[] {
  const index = list.findIndex((other) => other.id === item.id);
  if (index < 0) return [...list, item];
  const next = list.slice();
  next[index] = item;
  return next;
}

export const createSocialSlice =
  (initialFriends: Friend[]): Slice<SocialSlice> =>
  (set, get) => {
    const updateFriends = (update: (friends: Friend[]) => Friend[]) => {
      const before = get().friends;
      set((s) => change(s, "friends", update(s.friends)));
      const after = get().friends;
      if (after !== before) writeIdentityCache(CACHE_KEYS.friends, JSON.stringify(after));
    };

    // Runs one conversation change; `persist` says whether the result is written out.
    const updateConversation = (
      friendKey: string,
      update: (conversation: DmConversation | undefined) => { next: DmConversation; persist: boolean } | null,
    ) => {
      let written: DmConversation | null = null;
      set((s) => {
        const result = update(s.dmCache[friendKey]);
        if (!result) return s;
        if (result.persist) written = result.next;
        return { dmCache: { ...s.dmCache, [friendKey]: result.next } };
      });
      if (written) persistDmHistory(friendKey, (written as DmConversation).messages);
    };

    return {
      friends: initialFriends,
      incomingFriendRequests: {},
      outgoingFriendRequests: {},
      dmCache: {},
      dmUnread: {},
      activeDmFriendPublicKey: null,

      setFriends: (friends) => updateFriends(() => friends),
      addFriend: (friend) =>
        updateFriends((friends) => {
          const previous = friends.find((f) => f.publicKey === friend.publicKey);
          const sameKey = previous !== undefined && previous.encryptionPublicKey === friend.encryptionPublicKey;
          const verified = sameKey && previous.safetyNumberVerified === true;
          // Any one server may report a box key, so a known friend's key that changes is as
          // suspect as two servers that disagree; and a flag not yet cleared by verifying stays.
          const keyChanged = previous !== undefined && previous.encryptionPublicKey !== "" && friend.encryptionPublicKey !== "" && !sameKey;
          const stillFlagged = sameKey && previous.crossServerKeyMismatch && !verified;
          const mismatch = friend.crossServerKeyMismatch || keyChanged || stillFlagged;
          return [
            ...friends.filter((f) => f.publicKey !== friend.publicKey),
            { ...friend, safetyNumberVerified: verified, crossServerKeyMismatch: mismatch },
          ];
        }),
      removeFriend: (publicKey) =>
        updateFriends((friends) =>
          friends.some((f) => f.publicKey === publicKey) ? friends.filter((f) => f.publicKey !== publicKey) : friends,
        ),
      markFriendVerified: (publicKey) =>
        updateFriends((friends) =>
          friends.map((f) => (f.publicKey === publicKey && !f.safetyNumberVerified ? { ...f, safetyNumberVerified: true } : f)),
        ),

      setIncomingFriendRequests: (server, requests) =>
        set((s) => change(s, "incomingFriendRequests", putKey(s.incomingFriendRequests, server, requests))),
      addIncomingFriendRequest: (server, request) =>
        set((s) => ({
          incomingFriendRequests: {
            ...s.incomingFriendRequests,
            [server]: upsertById(s.incomingFriendRequests[server] ?? [], request),
          },
        })),
      removeIncomingFriendRequest: (server, id) =>
        set((s) => {
          const list = s.incomingFriendRequests[server];
          if (!list || !list.some((r) => r.id === id)) return s;
          return { incomingFriendRequests: { ...s.incomingFriendRequests, [server]: list.filter((r) => r.id !== id) } };
        }),
      setOutgoingFriendRequests: (server, requests) =>
        set((s) => change(s, "outgoingFriendRequests", putKey(s.outgoingFriendRequests, server, requests))),
      addOutgoingFriendRequest: (server, request) =>
        set((s) => ({
          outgoingFriendRequests: {
            ...s.outgoingFriendRequests,
            [server]: upsertById(s.outgoingFriendRequests[server] ?? [], request),
          },
        })),
      removeOutgoingFriendRequest: (server, id) =>
        set((s) => {
          const list = s.outgoingFriendRequests[server];
          if (!list || !list.some((r) => r.id === id)) return s;
          return { outgoingFriendRequests: { ...s.outgoingFriendRequests, [server]: list.filter((r) => r.id !== id) } };
        }),

      setDirectMessages: (friendKey, entries) =>
        updateConversation(friendKey, (conversation) => {
          const ids = new Set(entries.map((e) => e.id));
          const localKept = (conversation?.messages ?? []).filter((e) => e.status && !ids.has(e.id));
          return { next: { messages: [...entries, ...localKept], lastFetched: Date.now() }, persist: true };
        }),
      appendDirectMessage: (friendKey, entry) =>
        updateConversation(friendKey, (conversation) => {
          if (conversation?.messages.some((e) => e.id === entry.id)) return null;
          return {
            next: { messages: [...(conversation?.messages ?? []), entry], lastFetched: conversation?.lastFetched ?? 0 },
            persist: conversation !== undefined,
          };
        }),
      replaceDirectMessage: (friendKey, oldId, entry) =>
        updateConversation(friendKey, (conversation) => {
          if (!conversation) return null;
          const messages =
            entry.id === oldId
              ? conversation.messages.map((e) => (e.id === oldId ? entry : e))
              : [...conversation.messages.filter((e) => e.id !== oldId && e.id !== entry.id), entry];
          return { next: { ...conversation, messages }, persist: true };
        }),

      setDmUnreadCount: (friendKey, count) => set((s) => change(s, "dmUnread", putKey(s.dmUnread, friendKey, count))),
      incrementDmUnread: (friendKey) =>
        set((s) => ({ dmUnread: { ...s.dmUnread, [friendKey]: (s.dmUnread[friendKey] ?? 0) + 1 } })),
      markDmRead: (friendKey) =>
        set((s) => ((s.dmUnread[friendKey] ?? 0) === 0 ? s : { dmUnread: { ...s.dmUnread, [friendKey]: 0 } })),
      setActiveDmFriendPublicKey: (publicKey) => set((s) => change(s, "activeDmFriendPublicKey", publicKey)),
    };
  };

