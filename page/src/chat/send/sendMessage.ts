// Sending from the message view: the pending copy at once, the outbox entry, then the attempt,
// queued behind earlier sends to the same channel.
import { channelKey, useAppStore } from "../../core/store/appStore";
import type { GifResult } from "../../core/gif";
import { runAttempt, type SendJob } from "./attempt";
import { enqueueForChannel } from "./channelQueue";
import { quietly, sendDeps } from "./deps";
import { holdFile } from "./fileMemory";
import { claimInFlight, releaseInFlight } from "./inFlight";
import { rewriteLinks } from "./linkRewrite";
import {
  asNewEntry,
  gifContent,
  gifFields,
  newEntry,
  pendingCopy,
  readSendEntry,
  type OutgoingAttachment,
  type PayloadAttachment,
  type Sender,
  type SendPayload,
} from "./payload";
import { registerRetry, unregisterRetry } from "./retryRegistry";
import { nextTempId } from "./tempId";

/** Where a message goes and how the view returns to the present first. */
export interface SendTarget {
  sender: Sender;
  serverUrl: string;
  channelId: string;
  /** Brings a view that shows older history back to the latest messages. */
  returnToPresent?: () => Promise<void> | void;
}

const viewingHistory = (key: string) => useAppStore.getState().messageCache[key]?.viewingHistory === true;

function payloadAttachment(attachment: OutgoingAttachment): PayloadAttachment {
  const listed: PayloadAttachment = { id: attachment.id, name: attachment.name, mimeType: attachment.mimeType };
  if (attachment.file) holdFile(attachment.id, attachment.file);
  else listed.uri = attachment.uri;
  return listed;
}

/** Press retry: the current outbox entry, else the one built at sending, once more. */
async function retry(sender: Sender, job: SendJob): Promise<string | null> {
  const { entry } = job;
  if (!claimInFlight(sender.publicKey, entry.localId)) return null;
  try {
    const listed = await quietly(sendDeps().local.listOutbox(sender.publicKey, entry.serverUrl));
    const found = listed?.find((e) => e.localId === entry.localId);
    const current = found ? readSendEntry(found) : null;
    if (current) job.entry = current;
    await quietly(sendDeps().local.putOutboxEntry(sender.publicKey, asNewEntry(job.entry)));
    const error = await runAttempt(sender, job);
    if (error === null) unregisterRetry(entry.payload.tempId);
    return error;
  } finally {
    releaseInFlight(sender.publicKey, entry.localId);
  }
}

async function send(target: SendTarget, payload: SendPayload, attachments: OutgoingAttachment[]): Promise<string | null> {
  const { sender, serverUrl, channelId } = target;
  const key = channelKey(serverUrl, channelId);
  const deps = sendDeps();

  let saved: Promise<unknown> = Promise.resolve();
  if (!viewingHistory(key)) {
    const copy = pendingCopy(
      sender,
      payload,
      attachments.map((a) => ({ uri: a.uri, kind: a.kind })),
    );
    useAppStore.getState().appendMessage(key, copy);
    const { localAttachments: _shownOnly, ...stored } = copy;
    saved = quietly(deps.local.saveCachedMessages(sender.publicKey, serverUrl, channelId, [stored]));
  }

  const job: SendJob = { entry: newEntry(serverUrl, channelId, payload) };
  const localId = job.entry.localId;
  registerRetry(payload.tempId, () => retry(sender, job));
  claimInFlight(sender.publicKey, localId);
  const queued = saved.then(() => quietly(deps.local.putOutboxEntry(sender.publicKey, asNewEntry(job.entry))));
  const attempt = () => queued.then(() => runAttempt(sender, job));
  try {
    // The queue slot is taken before anything is awaited, so sends keep the order they were made in.
    const error = await (attachments.length > 0 ? attempt() : enqueueForChannel(key, attempt));
    if (error === null) {
      unregisterRetry(payload.tempId);
      // The confirmed message shows the uploaded files; the previews are no longer needed.
      for (const a of attachments) if (a.file) URL.revokeObjectURL?.(a.uri);
    }
    return error;
  } finally {
    releaseInFlight(sender.publicKey, localId);
  }
}

/** Sends a text message with optional attachments; null on success, else the error text. */
export async function sendMessage(
  target: SendTarget,
  content: string,
  replyToId: number | null,
  attachments: OutgoingAttachment[] = [],
): Promise<string | null> {
  const text = rewriteLinks(content);
  if (text.trim() === "" && attachments.length === 0) return null;
  const key = channelKey(target.serverUrl, target.channelId);
  if (attachments.length > 0 && viewingHistory(key)) await target.returnToPresent?.();

  const tempId = nextTempId(sendDeps().now());
  const payload: SendPayload = {
    roomId: target.channelId,
    content: text,
    timestamp: new Date(tempId).toISOString(),
    tempId,
    replyToId: replyToId ?? null,
  };
  if (attachments.length > 0) payload.attachments = attachments.map(payloadAttachment);
  return send(target, payload, attachments);
}

/** Sends a GIF; its content is the GIF's alt text or "GIF". */
export function sendGif(target: SendTarget, gif: GifResult, replyToId: number | null): Promise<string | null> {
  const tempId = nextTempId(sendDeps().now());
  const payload: SendPayload = {
    roomId: target.channelId,
    content: gifContent(gif),
    timestamp: new Date(tempId).toISOString(),
    tempId,
    replyToId: replyToId ?? null,
    type: "gif",
    ...gifFields(gif),
  };
  return send(target, payload, []);
}
