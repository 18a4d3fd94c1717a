// What a send carries: the payload the outbox stores and the POST sends, its outbox entry and
// the pending copy shown in the list.
import type { NewOutboxEntry, OutboxEntry } from "../../core/localStore";
import type { ChatMessage, LocalAttachment } from "../../core/store/appStore";
import type { GifResult } from "../../core/gif";

export const SEND_MESSAGE = "send_message";

/** The identity a message is sent as. */
export interface Sender {
  publicKey: string;
  username: string;
  privateKeyBytes?: Uint8Array;
}

/** An attachment as the composer hands it over. */
export interface OutgoingAttachment {
  id: string;
  kind: "image" | "video";
  name: string;
  mimeType: string;
  /** The local object address of the file (its preview). */
  uri: string;
  file?: File | Blob;
}

/** An attachment as the payload lists it. */
export interface PayloadAttachment {
  id: string;
  name: string;
  mimeType: string;
  /** Only when the file is not held in memory. */
  uri?: string;
  /** The absolute address on the server once uploaded. */
  url?: string;
}

export interface GifFields {
  gifUrl: string;
  gifFullUrl?: string;
  gifWidth?: number;
  gifHeight?: number;
  gifAltText?: string;
}

export interface SendPayload extends Partial<GifFields> {
  roomId: string;
  content: string;
  timestamp: string;
  tempId: number;
  replyToId: number | null;
  attachments?: PayloadAttachment[];
  type?: "gif";
}

export type SendEntry = OutboxEntry & { payload: SendPayload };

export function gifFields(gif: GifResult): GifFields {
  return {
    gifUrl: gif.gifUrl,
    gifFullUrl: gif.gifFullUrl,
    gifWidth: gif.gifWidth,
    gifHeight: gif.gifHeight,
    gifAltText: gif.altText,
  };
}

export const gifContent = (gif: GifResult) => gif.altText || "GIF";

export function newEntry(serverUrl: string, channelId: string, payload: SendPayload): SendEntry {
  return {
    localId: String(payload.tempId),
    serverUrl,
    channelId,
    actionType: SEND_MESSAGE,
    payload,
    attemptCount: 0,
    lastError: null,
    createdAt: payload.timestamp,
  };
}

export const asNewEntry = (entry: SendEntry): NewOutboxEntry => ({
  localId: entry.localId,
  serverUrl: entry.serverUrl,
  channelId: entry.channelId,
  actionType: entry.actionType,
  payload: entry.payload,
  createdAt: entry.createdAt,
});

export function pendingCopy(
  sender: Sender,
  payload: SendPayload,
  localAttachments: LocalAttachment[],
): ChatMessage {
  const copy: ChatMessage = {
    id: payload.tempId,
    content: payload.content,
    roomId: payload.roomId,
    senderId: sender.publicKey,
    senderName: sender.username,
    timestamp: payload.timestamp,
    replyToId: payload.replyToId,
    status: "pending",
    localAttachments,
  };
  if (payload.type === "gif") {
    copy.type = "gif";
    copy.gifUrl = payload.gifUrl;
    copy.gifFullUrl = payload.gifFullUrl;
    copy.gifWidth = payload.gifWidth;
    copy.gifHeight = payload.gifHeight;
    copy.gifAltText = payload.gifAltText;
  }
  return copy;
}

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;

function readAttachment(value: unknown): PayloadAttachment | null {
  if (!isObject(value) || typeof value.id !== "string") return null;
  const attachment: PayloadAttachment = {
    id: value.id,
    name: typeof value.name === "string" ? value.name : "attachment",
    mimeType: typeof value.mimeType === "string" ? value.mimeType : "",
  };
  if (typeof value.uri === "string") attachment.uri = value.uri;
  if (typeof value.url === "string") attachment.url = value.url;
  return attachment;
}

/** An outbox entry whose payload is a message we can send; null for anything else. */
export function readSendEntry(entry: OutboxEntry): SendEntry | null {
  const p = entry.payload;
  if (entry.actionType !== SEND_MESSAGE || !isObject(p)) return null;
  if (typeof p.content !== "string" || typeof p.timestamp !== "string") return null;
  const tempId = typeof p.tempId === "number" ? p.tempId : Number(entry.localId);
  if (!Number.isFinite(tempId)) return null;
  const payload = { ...p, roomId: String(p.roomId ?? entry.channelId), tempId } as SendPayload;
  if (p.replyToId === undefined) payload.replyToId = null;
  if (p.attachments !== undefined) {
    if (!Array.isArray(p.attachments)) return null;
    const attachments = p.attachments.map(readAttachment);
    if (attachments.some((a) => a === null)) return null;
    payload.attachments = attachments as PayloadAttachment[];
  }
  return { ...entry, payload };
}
