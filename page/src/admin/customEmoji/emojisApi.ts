// The server's custom emoji: the versioned list kept in the store, uploads and deletions.
import { apiFetch } from "../../core/api";
import { useAppStore, type CustomEmoji } from "../../core/store/appStore";

/** What the name field keeps of a keystroke: lower case a to z, digits and "_". */
export const sanitizeEmojiName = (text: string) => text.toLowerCase().replace(/[^a-z0-9_]/g, "");

/** Asks with the stored version; only a newer list replaces the store's entry. */
export async function refreshEmojis(serverUrl: string): Promise<void> {
  const known = useAppStore.getState().customEmojis[serverUrl]?.version;
  try {
    const response = await apiFetch(serverUrl, `/emojis?v=${encodeURIComponent(known === undefined ? "" : String(known))}`);
    if (!response.ok) return;
    const body = (await response.json()) as { upToDate?: unknown; version?: unknown; emojis?: unknown } | null;
    if (!body || body.upToDate === true || body.version === undefined || !Array.isArray(body.emojis)) return;
    const version = typeof body.version === "number" || typeof body.version === "string" ? body.version : String(body.version);
    useAppStore.getState().setCustomEmojis(serverUrl, version, body.emojis as CustomEmoji[]);
  } catch {
    // Silent: the list in the store stays.
  }
}

export async function deleteEmoji(serverUrl: string, id: string): Promise<void> {
  try {
    await apiFetch(serverUrl, `/emojis/${encodeURIComponent(id)}`, { method: "DELETE" });
  } catch {
    // Silent like the other emoji failures; the refresh shows what the server kept.
  }
}

export type UploadOutcome = { kind: "done" } | { kind: "refused"; error: string } | { kind: "failed" };

export async function uploadEmoji(serverUrl: string, name: string, picture: Blob): Promise<UploadOutcome> {
  const form = new FormData();
  form.append("name", name);
  form.append("file", picture, `${name}.webp`);
  try {
    const response = await apiFetch(serverUrl, "/emojis", { method: "POST", body: form });
    if (response.ok) return { kind: "done" };
    let error: string | null = null;
    try {
      const body = (await response.json()) as { error?: unknown } | null;
      if (typeof body?.error === "string" && body.error) error = body.error;
    } catch {
      // No readable reason.
    }
    return { kind: "refused", error: error ?? "Upload failed" };
  } catch {
    return { kind: "failed" };
  }
}
