// One attempt at sending an outbox entry: uploads, signature, POST, and what the list, the
// cache and the outbox keep afterwards.
import { channelKey, useAppStore, type ChatMessage } from "../../core/store/appStore";
import { quietly, sendDeps } from "./deps";
import { errorText, isPermanent, isPermanentStatus, refusalText, SendError } from "./errors";
import { asNewEntry, type Sender, type SendEntry, type SendPayload } from "./payload";
import { setQueued } from "./retryRegistry";
import { withTimeout } from "./timeout";
import { uploadAttachment } from "./uploadAttachment";

/** The entry an attempt works on; after uploads it holds the payload that carries their URLs. */
export interface SendJob {
  entry: SendEntry;
}

function markCopy(sender: Sender, entry: SendEntry, status: "pending" | "failed") {
  const tempId = entry.payload.tempId;
  useAppStore.getState().patchMessage(channelKey(entry.serverUrl, entry.channelId), tempId, { status });
  return quietly(sendDeps().local.patchCachedMessage(sender.publicKey, entry.serverUrl, entry.channelId, tempId, { status }));
}

// Without the host the store's outbox calls do nothing.
const keepEntry = (sender: Sender, entry: SendEntry) =>
  quietly(sendDeps().local.putOutboxEntry(sender.publicKey, asNewEntry(entry)));

/**
 * Uploads every attachment at once. When all succeed the payload becomes a plain message whose
 * content ends with their URLs; when some fail, those that did are kept with their URL so that
 * no upload is ever repeated.
 */
async function uploadAll(sender: Sender, job: SendJob): Promise<void> {
  const { entry } = job;
  const attachments = (entry.payload.attachments ?? []).map((a) => ({ ...a }));
  const results = await Promise.allSettled(attachments.map((a) => uploadAttachment(entry.serverUrl, a)));
  const failure = results.find((r): r is PromiseRejectedResult => r.status === "rejected");
  if (failure) {
    if (attachments.some((a, i) => a.url && !entry.payload.attachments![i]!.url)) {
      job.entry = { ...entry, payload: { ...entry.payload, attachments } };
      await keepEntry(sender, job.entry);
    }
    throw failure.reason;
  }
  const { attachments: _uploaded, ...rest } = entry.payload;
  const urls = results.map((r) => (r as PromiseFulfilledResult<string>).value);
  const payload: SendPayload = {
    ...rest,
    content: [entry.payload.content, ...urls].filter((part) => part !== "").join("\n"),
    timestamp: new Date(sendDeps().now()).toISOString(),
  };
  job.entry = { ...entry, payload, createdAt: payload.timestamp, attemptCount: 0, lastError: null };
  await keepEntry(sender, job.entry);
}

async function post(sender: Sender, payload: SendPayload, serverUrl: string): Promise<unknown> {
  const deps = sendDeps();
  const signature = await deps.sign(sender.privateKeyBytes, payload.content, String(payload.roomId), payload.timestamp);
  const body = JSON.stringify({ ...payload, userId: sender.publicKey, senderName: sender.username, signature });
  const response = await withTimeout(deps.postTimeoutMs, (signal) =>
    deps.fetch(serverUrl, "/messages", { method: "POST", body, signal }),
  );
  if (!response.ok) {
    const text = await refusalText(response);
    throw new SendError(text ? `HTTP ${response.status}: ${text}` : `HTTP ${response.status}`, isPermanentStatus(response.status));
  }
  return response.json().catch(() => null);
}

const isMessage = (value: unknown): value is ChatMessage =>
  typeof value === "object" && value !== null && typeof (value as ChatMessage).id === "number";

async function settle(sender: Sender, entry: SendEntry, answer: unknown) {
  const deps = sendDeps();
  if (isMessage(answer)) {
    const message: ChatMessage = { ...answer };
    if (message.type === undefined && typeof message.messageType === "string") message.type = message.messageType as "text" | "gif";
    const tempId = entry.payload.tempId;
    useAppStore.getState().updateMessage(channelKey(entry.serverUrl, entry.channelId), tempId, message);
    await quietly(deps.local.replaceCachedMessage(sender.publicKey, entry.serverUrl, entry.channelId, tempId, message));
  }
  // Without a usable answer the NEW_MESSAGE echo or the next refresh settles the copy.
  await quietly(deps.local.deleteOutboxEntry(sender.publicKey, entry.localId));
}

/** Runs one attempt on the job's entry; null on success, else the error text. */
export async function runAttempt(sender: Sender, job: SendJob): Promise<string | null> {
  const deps = sendDeps();
  await markCopy(sender, job.entry, "pending");
  try {
    if (job.entry.payload.attachments?.length) await uploadAll(sender, job);
    const answer = await post(sender, job.entry.payload, job.entry.serverUrl);
    await settle(sender, job.entry, answer);
    setQueued(job.entry.payload.tempId, false);
    return null;
  } catch (error) {
    const text = errorText(error);
    const permanent = isPermanent(error);
    // Marked before the copy turns failed, so that a message the outbox keeps never reads as lost.
    setQueued(job.entry.payload.tempId, deps.outbox && !permanent);
    await markCopy(sender, job.entry, "failed");
    if (permanent) await quietly(deps.local.deleteOutboxEntry(sender.publicKey, job.entry.localId));
    else await quietly(deps.local.bumpOutboxAttempt(sender.publicKey, job.entry.localId, text));
    return text;
  }
}

/** One attempt at an outbox entry; null on success, else the error text. */
export function sendMessageViaOutbox(sender: Sender, entry: SendEntry): Promise<string | null> {
  return runAttempt(sender, { entry });
}
