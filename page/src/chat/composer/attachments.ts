// What may be attached to a message: six picture and video types, 20 MiB each, ten per message.
import type { OutgoingAttachment } from "../send";

export const MAX_UPLOAD_BYTES = 20_971_520;
export const MAX_UPLOAD_MB = 20;
export const MAX_ATTACHMENTS = 10;
export const ACCEPTED_TYPES: readonly string[] = Object.freeze([
  "image/jpeg",
  "image/png",
  "image/gif",
  "image/webp",
  "video/mp4",
  "video/webm",
]);
/** What the attach button's file chooser offers. */
export const FILE_CHOOSER_ACCEPT = "image/*,video/mp4,video/webm";

export type RejectReason = "type" | "size" | "limit";

export interface RejectedFile {
  file: File;
  reason: RejectReason;
}

export function sortDroppedFiles(files: readonly File[], alreadyAttached: number): { accepted: File[]; rejected: RejectedFile[] } {
  const accepted: File[] = [];
  const rejected: RejectedFile[] = [];
  for (const file of files) {
    if (!ACCEPTED_TYPES.includes(file.type)) rejected.push({ file, reason: "type" });
    else if (file.size > MAX_UPLOAD_BYTES) rejected.push({ file, reason: "size" });
    else if (alreadyAttached + accepted.length >= MAX_ATTACHMENTS) rejected.push({ file, reason: "limit" });
    else accepted.push(file);
  }
  return { accepted, rejected };
}

const REASON_TEXT: Record<RejectReason, string> = {
  type: "only pictures (JPEG, PNG, GIF, WebP) and MP4/WebM videos can be sent",
  size: `over the ${MAX_UPLOAD_MB} MB limit`,
  limit: `at most ${MAX_ATTACHMENTS} files per message`,
};

function names(files: readonly RejectedFile[]): string {
  const shown = files.slice(0, 2).map((r) => r.file.name).join(", ");
  return files.length > 2 ? `${shown} and ${files.length - 2} more` : shown;
}

/** The text shown under the composer for refused files, or null when none was refused. */
export function describeRejected(rejected: readonly RejectedFile[]): string | null {
  if (rejected.length === 0) return null;
  const parts = (["type", "size", "limit"] as const)
    .map((reason) => rejected.filter((r) => r.reason === reason))
    .filter((group) => group.length > 0)
    .map((group) => `${names(group)}: ${REASON_TEXT[group[0]!.reason]}`);
  return `Not attached — ${parts.join("; ")}.`;
}

/** A file waiting in the composer: its id and its preview address. */
export interface PendingAttachment {
  id: string;
  file: File;
  uri: string;
}

export function pendingAttachment(file: File): PendingAttachment {
  return { id: crypto.randomUUID(), file, uri: URL.createObjectURL(file) };
}

export const attachmentKind = (mimeType: string): "image" | "video" => (mimeType.startsWith("video/") ? "video" : "image");

export function outgoing(attachment: PendingAttachment): OutgoingAttachment {
  return {
    id: attachment.id,
    kind: attachmentKind(attachment.file.type),
    name: attachment.file.name || "attachment",
    mimeType: attachment.file.type,
    uri: attachment.uri,
    file: attachment.file,
  };
}
