// Sending in a conversation: the pending entry, its resend, and the transmission of any
// payload (messages, reactions, edits, deletions), one after another per conversation.
import { useAppStore, type DmEntry } from "../../core/store/appStore";
import { encryptDm, signDm } from "../../identity";
import { MAX_DM_PLAINTEXT_BYTES, dmRef, dmSendBlockedReason, encodeDmPayload, utf8ByteLength, type DmPayload } from "./format";
import { registerRetry, unregisterRetry } from "../send/retryRegistry";
import { useDmErrors } from "./dmErrors";
import { sendRelayDm } from "./relayApi";

export const TOO_LONG_TEXT = `Message is too long (max ~${MAX_DM_PLAINTEXT_BYTES} bytes).`;
export const SEND_FAILED_TEXT = "Failed to send message";
export const noKeyText = (username: string) => `${username} hasn't finished setting up encryption yet.`;
export const keyMismatchText = (username: string) =>
  `${username}'s key differs between servers you share. Verify their safety number first.`;

/** The identity's keys as the sender needs them; absent key bytes mean the host holds them. */
export interface DmSender {
  publicKey: string;
  privateKeyBytes?: Uint8Array;
  encryptionPrivateKeyBytes?: Uint8Array;
}

const chains = new Map<string, Promise<void>>();

/** Runs `work` after the conversation's previous transmission settled, failed or not. */
export function onConversationChain<T>(friendKey: string, work: () => Promise<T>): Promise<T> {
  const name = `dm:${friendKey}`;
  const run = (chains.get(name) ?? Promise.resolve()).then(work);
  const settled = run.then(
    () => {},
    () => {},
  );
  chains.set(name, settled);
  void settled.then(() => {
    if (chains.get(name) === settled) chains.delete(name);
  });
  return run;
}

interface Sealed {
  envelope: string;
  signature: string;
  timestamp: string;
}
const sealedPending = new Map<number, Sealed>();

function setEntryRef(friendKey: string, id: number, ref: string): void {
  const store = useAppStore.getState();
  const entry = store.dmCache[friendKey]?.messages.find((e) => e.id === id);
  if (entry && entry.ref !== ref) store.replaceDirectMessage(friendKey, id, { ...entry, ref });
}

const errorText = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

async function transmitNow(sender: DmSender, friendKey: string, payload: DmPayload, pendingId?: number): Promise<DmEntry> {
  const store = useAppStore.getState();
  const friend = store.friends.find((f) => f.publicKey === friendKey);
  if (!friend) throw new Error(SEND_FAILED_TEXT);
  const blocked = dmSendBlockedReason(friend);
  if (blocked === "no-key") throw new Error(noKeyText(friend.username));
  if (blocked === "key-mismatch") throw new Error(keyMismatchText(friend.username));
  const encoded = encodeDmPayload(payload, sender.publicKey);
  if (utf8ByteLength(encoded) > MAX_DM_PLAINTEXT_BYTES) throw new Error(TOO_LONG_TEXT);
  // A resend posts the very envelope of the first attempt, so the relay can drop a repeat
  // whose first answer was lost, and the live echo can be matched to the pending entry.
  let seal = pendingId === undefined ? undefined : sealedPending.get(pendingId);
  if (!seal) {
    const timestamp = new Date().toISOString();
    try {
      const envelope = await encryptDm(sender.encryptionPrivateKeyBytes, friend.encryptionPublicKey, encoded);
      const signature = await signDm(sender.privateKeyBytes, envelope, friendKey, timestamp);
      seal = { envelope, signature, timestamp };
    } catch {
      // The host's own failure text is not for the user.
      throw new Error(SEND_FAILED_TEXT);
    }
    if (pendingId !== undefined) {
      sealedPending.set(pendingId, seal);
      setEntryRef(friendKey, pendingId, dmRef(seal.envelope));
    }
  }
  const { envelope, signature, timestamp } = seal;
  const answer = await sendRelayDm(friend.relayServerUrl, {
    senderId: sender.publicKey,
    recipientId: friendKey,
    signature,
    timestamp,
    content: envelope,
  });
  if (pendingId !== undefined) sealedPending.delete(pendingId);
  const { status: _status, ...kept } = answer as DmEntry & Record<string, unknown>;
  const entry: DmEntry = { ...kept, content: encoded, ref: dmRef(envelope) };
  const latest = useAppStore.getState();
  const held = latest.dmCache[friendKey]?.messages.some((e) => e.id === pendingId);
  if (pendingId !== undefined && held) latest.replaceDirectMessage(friendKey, pendingId, entry);
  else latest.appendDirectMessage(friendKey, entry);
  return entry;
}

/** Transmits a payload in the conversation's turn; the stored entry joins the conversation. */
export const transmitDm = (sender: DmSender, friendKey: string, payload: DmPayload, pendingId?: number) =>
  onConversationChain(friendKey, () => transmitNow(sender, friendKey, payload, pendingId));

/** An action (reaction, edit, deletion): true when it was relayed, else the error line shows why. */
export async function transmitDmAction(sender: DmSender, friendKey: string, payload: DmPayload): Promise<boolean> {
  try {
    await transmitDm(sender, friendKey, payload);
    return true;
  } catch (error) {
    useDmErrors.getState().setError(friendKey, errorText(error, SEND_FAILED_TEXT));
    return false;
  }
}

function setEntryStatus(friendKey: string, id: number, status: "pending" | "failed"): void {
  const store = useAppStore.getState();
  const entry = store.dmCache[friendKey]?.messages.find((e) => e.id === id);
  if (entry && entry.status !== status) store.replaceDirectMessage(friendKey, id, { ...entry, status });
}

const resending = new Set<number>();

function resendOperation(sender: DmSender, friendKey: string, id: number, payload: DmPayload) {
  return async (): Promise<string | null> => {
    if (resending.has(id)) return null;
    resending.add(id);
    try {
      setEntryStatus(friendKey, id, "pending");
      await transmitDm(sender, friendKey, payload, id);
      unregisterRetry(id);
      return null;
    } catch (error) {
      const text = errorText(error, SEND_FAILED_TEXT);
      useDmErrors.getState().setError(friendKey, text);
      setEntryStatus(friendKey, id, "failed");
      return text;
    } finally {
      resending.delete(id);
    }
  };
}

let lastPendingId = 0;

/** Negative and unique: the negated time in milliseconds, moved down on a collision. */
export function nextPendingId(now: number = Date.now()): number {
  lastPendingId = Math.min(-now, lastPendingId - 1);
  return lastPendingId;
}

/**
 * Sends the composer's text: null when it was taken (the draft may be cleared), else the
 * refusal text (the text stays in the composer).
 */
export function sendDmText(sender: DmSender, friendKey: string, text: string, replyRef?: string): string | null {
  const payload: DmPayload = replyRef ? { t: "msg", body: text, reply: replyRef } : { t: "msg", body: text };
  const encoded = encodeDmPayload(payload, sender.publicKey);
  if (utf8ByteLength(encoded) > MAX_DM_PLAINTEXT_BYTES) return TOO_LONG_TEXT;
  useDmErrors.getState().setError(friendKey, null);
  const id = nextPendingId();
  const entry: DmEntry = {
    id,
    senderId: sender.publicKey,
    recipientId: friendKey,
    content: encoded,
    timestamp: new Date().toISOString(),
    signature: "",
    status: "pending",
  };
  const resend = resendOperation(sender, friendKey, id, payload);
  registerRetry(id, resend);
  useAppStore.getState().appendDirectMessage(friendKey, entry);
  void resend();
  return null;
}
