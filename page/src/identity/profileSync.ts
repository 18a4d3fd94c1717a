// Tells every joined server about a profile change; nothing waits and failures are ignored.
import { apiFetch } from "../core/api";
import type { ServerEntry } from "./storage/identityRecord";

export function syncProfileToServers(servers: readonly ServerEntry[], fields: Record<string, unknown>): void {
  const body = JSON.stringify(fields);
  for (const server of servers) {
    if (server.pending) continue;
    apiFetch(server.url, "/profile", { method: "PATCH", body }).catch(() => {});
  }
}
