// Renaming, deleting and moving a channel, with the texts the dialogs show on failure.
import { apiFetchRaw } from "../../core/api";

export const CHANNEL_TEXTS = {
  noServer: "No server selected.",
  renameForbidden: "You don't have permission to rename channels.",
  renameFailed: "Could not rename the channel.",
  deleteForbidden: "You don't have permission to delete channels.",
  deleteFailed: "Could not delete the channel.",
} as const;

const channelPath = (channelId: string) => `/channels/${encodeURIComponent(channelId)}`;

async function errorOf(response: Response): Promise<string | null> {
  try {
    const body = (await response.json()) as { error?: unknown } | null;
    return typeof body?.error === "string" && body.error ? body.error : null;
  } catch {
    return null;
  }
}

/** Null on success, else the text to show. */
async function send(
  serverUrl: string | null,
  path: (id: string) => string,
  channelId: string,
  init: RequestInit,
  forbidden: string,
  failed: string,
): Promise<string | null> {
  if (!serverUrl) return CHANNEL_TEXTS.noServer;
  try {
    const response = await apiFetchRaw(serverUrl, path(channelId), init);
    if (response.ok) return null;
    if (response.status === 403) return forbidden;
    return (await errorOf(response)) ?? failed;
  } catch {
    return failed;
  }
}

export const renameChannel = (serverUrl: string | null, channelId: string, name: string) =>
  send(serverUrl, channelPath, channelId, { method: "PATCH", body: JSON.stringify({ name }) }, CHANNEL_TEXTS.renameForbidden, CHANNEL_TEXTS.renameFailed);

export const deleteChannel = (serverUrl: string | null, channelId: string) =>
  send(serverUrl, channelPath, channelId, { method: "DELETE" }, CHANNEL_TEXTS.deleteForbidden, CHANNEL_TEXTS.deleteFailed);

export async function moveChannel(serverUrl: string, channelId: string, groupId: string): Promise<void> {
  try {
    const response = await apiFetchRaw(serverUrl, `${channelPath(channelId)}/move`, {
      method: "PATCH",
      body: JSON.stringify({ groupId }),
    });
    if (!response.ok) console.error("Failed to move channel:", response.status);
  } catch (error) {
    console.error("Failed to move channel", error);
  }
}

/** The other channel whose trimmed name equals this one ignoring case, if any. */
export function sameNamedChannel<T extends { id: unknown; name: string }>(channels: readonly T[], channelId: string, name: string): T | null {
  const wanted = name.trim().toLowerCase();
  if (!wanted) return null;
  return channels.find((c) => String(c.id) !== channelId && c.name.trim().toLowerCase() === wanted) ?? null;
}
