// What the user does with friends and requests. Each operation returns when its calls are done
// and throws their error text.
import { useAppStore } from "../../core/store/appStore";
import type { ServerEntry } from "../../identity";
import {
  acceptFriendRequest,
  blockUser,
  rejectFriendRequest,
  sendFriendRequest,
  unblockUser,
  unfriend,
} from "./friendsApi";

export const NO_SERVER_BLOCKED = "Could not reach any server to block this user — check your connection and try again";
export const partlyBlocked = (succeeded: number, total: number) =>
  `Blocked on ${succeeded}/${total} servers — retry to finish blocking on the rest`;

const ACCEPT_FAILED = "Accept failed";

const text = (value: unknown) => (typeof value === "string" ? value : "");

export const friendActions = {
  async sendRequest(serverUrl: string, recipientKey: string): Promise<void> {
    const answer = await sendFriendRequest(serverUrl, recipientKey);
    useAppStore.getState().addOutgoingFriendRequest(serverUrl, {
      id: String(answer.id),
      recipientId: text(answer.recipientId) || recipientKey,
      recipientUsername: "",
      recipientPfp: "",
      recipientEncryptionPublicKey: "",
      createdAt: text(answer.createdAt),
      serverUrl,
    });
  },

  async accept(serverUrl: string, requestId: string, requesterKey: string): Promise<void> {
    // Only a request this server delivered from that person: the answer brings their box key.
    const held = (useAppStore.getState().incomingFriendRequests[serverUrl] ?? []).find((r) => r.id === requestId);
    if (!held || held.requesterId !== requesterKey) throw new Error(ACCEPT_FAILED);
    const answer = await acceptFriendRequest(serverUrl, requestId);
    const store = useAppStore.getState();
    store.removeIncomingFriendRequest(serverUrl, requestId);
    store.addFriend({
      publicKey: requesterKey,
      username: text(answer.requesterUsername),
      pfp: text(answer.requesterPfp),
      encryptionPublicKey: text(answer.requesterEncryptionPublicKey),
      relayServerUrl: serverUrl,
      since: text(answer.since),
      safetyNumberVerified: false,
      crossServerKeyMismatch: false,
    });
  },

  async reject(serverUrl: string, requestId: string): Promise<void> {
    await rejectFriendRequest(serverUrl, requestId);
    useAppStore.getState().removeIncomingFriendRequest(serverUrl, requestId);
  },

  async removeFriendship(serverUrl: string, friendKey: string): Promise<void> {
    await unfriend(serverUrl, friendKey);
    useAppStore.getState().removeFriend(friendKey);
  },

  /** Blocks on every approved server at once; the friend goes locally unless no server answered. */
  async block(servers: readonly ServerEntry[], key: string): Promise<void> {
    const targets = servers.filter((s) => !s.pending);
    const results = await Promise.allSettled(targets.map((s) => blockUser(s.url, key)));
    const succeeded = results.filter((r) => r.status === "fulfilled").length;
    if (targets.length > 0 && succeeded === 0) throw new Error(NO_SERVER_BLOCKED);
    useAppStore.getState().removeFriend(key);
    if (succeeded < targets.length) throw new Error(partlyBlocked(succeeded, targets.length));
  },

  unblock(serverUrl: string, key: string): Promise<void> {
    return unblockUser(serverUrl, key);
  },
};

export const useFriendActions = () => friendActions;

export type FriendState = "friends" | "pending-incoming" | "pending-outgoing" | "none";

/** What the profile card shows for a user on a server. */
export function friendStateOf(serverUrl: string, key: string): FriendState {
  const s = useAppStore.getState();
  if (s.friends.some((f) => f.publicKey === key)) return "friends";
  if ((s.incomingFriendRequests[serverUrl] ?? []).some((r) => r.requesterId === key)) return "pending-incoming";
  if ((s.outgoingFriendRequests[serverUrl] ?? []).some((r) => r.recipientId === key)) return "pending-outgoing";
  return "none";
}

/** `friendStateOf` that re-renders when the friends or that server's requests change. */
export function useFriendState(serverUrl: string, key: string): FriendState {
  useAppStore((s) => s.friends);
  useAppStore((s) => s.incomingFriendRequests[serverUrl]);
  useAppStore((s) => s.outgoingFriendRequests[serverUrl]);
  return friendStateOf(serverUrl, key);
}
