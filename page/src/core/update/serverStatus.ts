import { apiFetch } from "../api";

export interface ServerUpdateInfo {
  updateAvailable: boolean;
  latestVersion: string | null;
}

export interface ServerStatusAnswer extends ServerUpdateInfo {
  currentVersion: string | undefined;
}

// GET /admin/update-status; undefined when the answer is not OK or the request failed.
export async function readServerUpdateStatus(serverUrl: string): Promise<ServerStatusAnswer | undefined> {
  try {
    const response = await apiFetch(serverUrl, "/admin/update-status");
    if (!response.ok) return undefined;
    const body = (await response.json()) as Record<string, unknown> | null;
    const source = body && typeof body === "object" ? body : {};
    return {
      updateAvailable: source.updateAvailable === true,
      latestVersion: typeof source.latestVersion === "string" ? source.latestVersion : null,
      currentVersion: typeof source.currentVersion === "string" ? source.currentVersion : undefined,
    };
  } catch (error) {
    console.warn("[updater] server update-status check failed:", error);
    return undefined;
  }
}

export function requestServerRestart(serverUrl: string): Promise<Response> {
  return apiFetch(serverUrl, "/admin/update-and-restart", { method: "POST" });
}
