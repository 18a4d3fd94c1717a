// A relay server's live direct messages and its unread counts.
import { useAppStore } from "../../core/store/appStore";
import { isDmMessagePlaintext } from "./format";
import { playDmSound, showDesktopNotification } from "../notifications";
import { openRelayEntry, type BoxKeys } from "./envelopes";
import { fetchDmReadState, isRelayEntry, markReadQuietly } from "./relayApi";

/** The conversation on screen: the open friend while the direct messages are shown. */
export function openConversationKey(): string | null {
  const s = useAppStore.getState();
  return s.activeServerUrl === null ? s.activeDmFriendPublicKey : null;
}

const pageVisible = () => typeof document === "undefined" || document.visibilityState === "visible";

export async function refreshDmReadState(serverUrl: string): Promise<void> {
  try {
    const counts = await fetchDmReadState(serverUrl);
    const open = openConversationKey();
    const store = useAppStore.getState();
    let any = false;
    for (const [key, count] of Object.entries(counts)) {
      if (key === open) continue;
      store.setDmUnreadCount(key, count);
      if (count > 0) any = true;
    }
    if (any) playDmSound();
  } catch {
    // The counts held stay.
  }
}

export interface ReceiveContext extends BoxKeys {
  myKey: string;
}

export async function receiveDirectMessage(serverUrl: string, message: unknown, context: ReceiveContext): Promise<void> {
  if (!isRelayEntry(message)) return;
  const me = context.myKey;
  if (message.senderId !== me && message.recipientId !== me) return;
  const other = message.senderId === me ? message.recipientId : message.senderId;
  const friend = useAppStore.getState().friends.find((f) => f.publicKey === other);
  if (!friend) return;
  const entry = await openRelayEntry(message, context, friend.encryptionPublicKey);
  const store = useAppStore.getState();
  // The relay echoes my own send before its answer arrives: that copy takes the pending entry's place.
  const pending =
    entry.senderId === me && entry.ref
      ? store.dmCache[other]?.messages.find((e) => e.status !== undefined && e.ref === entry.ref)
      : undefined;
  if (pending) store.replaceDirectMessage(other, pending.id, entry);
  else store.appendDirectMessage(other, entry);
  const fromFriend = entry.senderId === other && other !== me;
  const open = openConversationKey() === other;
  if (!isDmMessagePlaintext(entry.content, entry.senderId)) {
    if (fromFriend && open) markReadQuietly(serverUrl, other);
    return;
  }
  // Entries I sent from another device are only appended.
  if (!fromFriend) return;
  if (open) {
    markReadQuietly(serverUrl, other);
    return;
  }
  store.incrementDmUnread(other);
  if (pageVisible()) playDmSound();
  showDesktopNotification({ title: friend.username, body: "sent you a message", serverUrl });
}
