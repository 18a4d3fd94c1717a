// One attachment to the server's upload endpoint. The file comes from memory, else from its
// local address; once uploaded it is never uploaded again.
import { quietly, sendDeps } from "./deps";
import { isPermanentStatus, refusalText, SendError } from "./errors";
import { dropFile, heldFile } from "./fileMemory";
import type { PayloadAttachment } from "./payload";
import { withTimeout } from "./timeout";

export const ATTACHMENT_GONE = "The attachment is no longer available. Attach it again.";

async function fileOf(attachment: PayloadAttachment): Promise<Blob> {
  const held = heldFile(attachment.id);
  if (held) return held;
  const fromDisk = attachment.uri ? await quietly(sendDeps().readLocalFile(attachment.uri)) : undefined;
  if (fromDisk) return fromDisk;
  throw new SendError(ATTACHMENT_GONE, true);
}

/** Uploads the attachment (unless it has its URL already) and answers its absolute URL. */
export async function uploadAttachment(serverUrl: string, attachment: PayloadAttachment): Promise<string> {
  if (attachment.url) return attachment.url;
  const file = await fileOf(attachment);
  const form = new FormData();
  form.append("file", file, attachment.name);

  const response = await withTimeout(sendDeps().uploadTimeoutMs, (signal) =>
    sendDeps().fetch(serverUrl, "/upload", { method: "POST", body: form, signal }),
  );
  if (!response.ok) {
    const text = (await refusalText(response)) ?? `Upload failed (${response.status})`;
    throw new SendError(text, isPermanentStatus(response.status));
  }
  const body: unknown = await response.json().catch(() => null);
  const path = body && typeof body === "object" ? (body as { url?: unknown }).url : undefined;
  if (typeof path !== "string" || path === "") throw new SendError(`Upload failed (${response.status})`, false);

  attachment.url = serverUrl + path;
  dropFile(attachment.id);
  return attachment.url;
}
