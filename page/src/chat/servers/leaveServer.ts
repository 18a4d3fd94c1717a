// Leaving a server: POST /leave unless the user was removed already, then the entry goes.
import { apiFetchRaw } from "../../core/api";
import { useAppStore } from "../../core/store/appStore";
import type { ServerEntry } from "../../identity";

export interface LeaveOptions {
  deleteServer(url: string): void;
  // Asked when the server cannot be reached; true removes the entry from the list anyway.
  confirmUnreachable?: (entry: ServerEntry) => Promise<boolean>;
  // Told why a server refused: its `error` text, else the status.
  refused?: (text: string) => void;
}

async function refusalOf(response: Response): Promise<string> {
  const body: unknown = await response.json().catch(() => null);
  const error = body && typeof body === "object" ? (body as { error?: unknown }).error : undefined;
  if (typeof error === "string" && error.trim()) return error;
  return response.status === 403
    ? "The server does not let you leave (HTTP 403)."
    : `The server refused to let you leave (HTTP ${response.status}).`;
}

export async function leaveServer(entry: ServerEntry, options: LeaveOptions): Promise<boolean> {
  if (!entry.kicked) {
    let response: Response | null = null;
    try {
      response = await apiFetchRaw(entry.url, "/leave", { method: "POST" });
    } catch (error) {
      console.error("Failed to leave server:", error);
      // A server that no longer answers must not stay in the list for ever.
      if (!options.confirmUnreachable || !(await options.confirmUnreachable(entry))) return false;
    }
    if (response && !response.ok) {
      console.error("Failed to leave server:", response.status);
      options.refused?.(await refusalOf(response));
      return false;
    }
  }
  const store = useAppStore.getState();
  if (store.activeServerUrl === entry.url) store.setActiveServerUrl(null);
  options.deleteServer(entry.url);
  return true;
}
