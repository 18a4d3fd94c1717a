// Friends as several servers list them, folded into one entry per key: the row of the oldest
// friendship names the relay server, and differing box keys are flagged.
import type { Friend, FriendRequest, OutgoingFriendRequest } from "../../core/store/appStore";
import type { FriendRow } from "./friendsApi";

export interface ServerFriendRows {
  serverUrl: string;
  /** null when the server could not be reached. */
  rows: FriendRow[] | null;
}

function earlier(a: { row: FriendRow; serverUrl: string }, b: { row: FriendRow; serverUrl: string }): boolean {
  const ta = Date.parse(a.row.since);
  const tb = Date.parse(b.row.since);
  if (ta !== tb) return ta < tb;
  return a.serverUrl.localeCompare(b.serverUrl) < 0;
}

/** The friends to add; friends whose relay server is unreachable are left as they are. */
export function mergeFriendRows(results: readonly ServerFriendRows[], held: readonly Friend[]): Friend[] {
  const unreachable = new Set(results.filter((r) => r.rows === null).map((r) => r.serverUrl));
  const groups = new Map<string, { row: FriendRow; serverUrl: string }[]>();
  for (const { serverUrl, rows } of results) {
    for (const row of rows ?? []) {
      const group = groups.get(row.publicKey) ?? [];
      group.push({ row, serverUrl });
      groups.set(row.publicKey, group);
    }
  }
  const added: Friend[] = [];
  for (const [publicKey, group] of groups) {
    const existing = held.find((f) => f.publicKey === publicKey);
    if (existing && unreachable.has(existing.relayServerUrl)) continue;
    const first = group.reduce((best, item) => (earlier(item, best) ? item : best));
    const boxKeys = new Set(group.map((g) => g.row.encryptionPublicKey).filter((k): k is string => typeof k === "string" && k !== ""));
    added.push({
      publicKey,
      username: first.row.username ?? "",
      pfp: first.row.pfp ?? "",
      encryptionPublicKey: first.row.encryptionPublicKey ?? "",
      relayServerUrl: first.serverUrl,
      since: first.row.since,
      safetyNumberVerified: false,
      crossServerKeyMismatch: boxKeys.size > 1,
    });
  }
  return added;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

export function incomingRequestOf(raw: Record<string, unknown>, serverUrl: string): FriendRequest {
  return {
    id: String(raw.id),
    requesterId: text(raw.requesterId),
    requesterUsername: text(raw.requesterUsername),
    requesterPfp: text(raw.requesterPfp),
    requesterEncryptionPublicKey: text(raw.requesterEncryptionPublicKey),
    createdAt: text(raw.createdAt),
    serverUrl,
  };
}

export function outgoingRequestOf(raw: Record<string, unknown>, serverUrl: string): OutgoingFriendRequest {
  return {
    id: String(raw.id),
    recipientId: text(raw.recipientId),
    recipientUsername: text(raw.recipientUsername),
    recipientPfp: text(raw.recipientPfp),
    recipientEncryptionPublicKey: text(raw.recipientEncryptionPublicKey),
    createdAt: text(raw.createdAt),
    serverUrl,
  };
}
