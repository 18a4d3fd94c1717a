// Requests a row makes about one message. Failures show nothing: the real-time messages confirm
// what succeeded.
import { apiFetch } from "../../core/api";
import { journal } from "../../core/journal";

const messagePath = (id: number) => `/messages/${encodeURIComponent(String(id))}`;

const quiet = async (work: () => Promise<unknown>) => {
  try {
    await work();
  } catch {
    /* shown by the absence of the live update */
  }
};

export const editMessage = (serverUrl: string, id: number, content: string) =>
  quiet(() => apiFetch(serverUrl, messagePath(id), { method: "PATCH", body: JSON.stringify({ content }) }));

export const deleteMessage = (serverUrl: string, id: number) =>
  quiet(() => apiFetch(serverUrl, messagePath(id), { method: "DELETE" }));

export const reactToMessage = (serverUrl: string, id: number, emoji: string) =>
  quiet(async () => {
    const response = await apiFetch(serverUrl, `${messagePath(id)}/react`, { method: "POST", body: JSON.stringify({ emoji }) });
    if (!response.ok) {
      console.error("Failed to react to message", response.status);
      journal.warn("chat.react_failed", { status: response.status });
    }
  });

export interface EarlierVersion {
  content: string;
  editedAt: string;
}

/** The earlier versions of a message; any failure gives an empty list. */
export async function fetchEditHistory(serverUrl: string, id: number): Promise<EarlierVersion[]> {
  try {
    const response = await apiFetch(serverUrl, `${messagePath(id)}/edits`);
    if (!response.ok) return [];
    const body = (await response.json()) as { edits?: unknown };
    if (!Array.isArray(body?.edits)) return [];
    return body.edits.filter(
      (edit): edit is EarlierVersion => typeof edit?.content === "string" && typeof edit?.editedAt === "string",
    );
  } catch {
    return [];
  }
}

export function channelMembersPath(channelId: string): string {
  return `/channels/${encodeURIComponent(channelId)}/members`;
}

/** The public keys of a private channel's members, or null when unknown. */
export async function fetchChannelMembers(serverUrl: string, channelId: string): Promise<string[] | null> {
  try {
    const response = await apiFetch(serverUrl, channelMembersPath(channelId));
    if (!response.ok) return null;
    const body: unknown = await response.json();
    const list = Array.isArray(body) ? body : Array.isArray((body as { members?: unknown })?.members) ? (body as { members: unknown[] }).members : null;
    if (!list) return null;
    return list.map((m) => (m as { publicKey?: unknown })?.publicKey).filter((k): k is string => typeof k === "string");
  } catch {
    return null;
  }
}
