// Which of the identity's servers let the viewer into the log browser: the owner always, else
// a holder of the permission. Any failure hides the server.
import { useEffect, useState } from "react";
import { apiFetch } from "../../core/api";
import { normalizePermissionStanding } from "../../core/permissions";
import type { ServerEntry } from "../../identity";

export async function canBrowseLogs(serverUrl: string): Promise<boolean> {
  try {
    const response = await apiFetch(serverUrl, "/me/permissions");
    if (!response.ok) return false;
    const standing = normalizePermissionStanding(await response.json());
    return standing.role === "owner" || standing.permissions.includes("access_log_browser");
  } catch {
    return false;
  }
}

export function useAccessibleServers(servers: readonly ServerEntry[]): { accessible: ServerEntry[]; checking: boolean } {
  const [state, setState] = useState<{ accessible: ServerEntry[]; checking: boolean }>({ accessible: [], checking: servers.length > 0 });
  const urls = servers.map((server) => server.url).join("\n");
  useEffect(() => {
    let live = true;
    setState({ accessible: [], checking: servers.length > 0 });
    void Promise.all(servers.map((server) => canBrowseLogs(server.url))).then((allowed) => {
      if (live) setState({ accessible: servers.filter((_, i) => allowed[i]), checking: false });
    });
    return () => {
      live = false;
    };
    // The list is compared by its addresses so a new array with the same servers asks nothing.
  }, [urls]);
  return state;
}
