// The user's own status: the chosen one survives restarts in "my-status"; servers are told
// with PUT /me/status, or with SET_STATUS where that call does not exist.
import { apiFetch } from "../../core/api";
import { sendSocketMessage } from "../../core/realtime";
import { useAppStore } from "../../core/store/appStore";
import type { ServerEntry } from "../../identity";
import { isPresenceStatus, writeMyStatus, type PresenceStatus } from "./statuses";

/** The server's idea of my chosen status, or null. */
export async function fetchOwnStatus(serverUrl: string): Promise<PresenceStatus | null> {
  try {
    const response = await apiFetch(serverUrl, "/me/status");
    if (!response.ok) return null;
    const body = (await response.json()) as { status?: unknown } | null;
    return isPresenceStatus(body?.status) ? body.status : null;
  } catch {
    return null;
  }
}

export async function chooseStatus(status: PresenceStatus, myKey: string, servers: readonly ServerEntry[]): Promise<void> {
  writeMyStatus(status);
  useAppStore.getState().setPresence(myKey, status);
  await Promise.all(
    servers
      .filter((s) => !s.pending && !s.kicked)
      .map(async (server) => {
        try {
          const response = await apiFetch(server.url, "/me/status", { method: "PUT", body: JSON.stringify({ status }) });
          // Older servers only know the real-time message, and are not told about "offline".
          if (response.status === 404 && status !== "offline") sendSocketMessage(server.url, { type: "SET_STATUS", status });
        } catch {
          // Ignored: the next choice tells the server again.
        }
      }),
  );
}
