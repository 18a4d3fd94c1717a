// Leaving a server: POST /leave unless the user was removed already, then the entry goes.
import { apiFetchRaw } from "../../core/api";
import { useAppStore } from "../../core/store/appStore";
import type { ServerEntry } from "../../identity";

export interface LeaveOptions {
  deleteServer(url: string): void;
  // Asked when the server cannot be reached; true removes the entry from the list anyway.
  confirmUnreachable?: (entry: ServerEntry) => Promise<boolean>;
}

export async function leaveServer(entry: ServerEntry, options: LeaveOptions): Promise<boolean> {
  if (!entry.kicked) {
    let status: number | null = null;
    try {
      status = (await apiFetchRaw(entry.url, "/leave", { method: "POST" })).status;
    } catch (error) {
      console.error("Failed to leave server:", error);
      // A server that no longer answers must not stay in the list for ever.
      if (!options.confirmUnreachable || !(await options.confirmUnreachable(entry))) return false;
    }
    if (status !== null && (status < 200 || status >= 300)) {
      console.error("Failed to leave server:", status);
      return false;
    }
  }
  const store = useAppStore.getState();
  if (store.activeServerUrl === entry.url) store.setActiveServerUrl(null);
  options.deleteServer(entry.url);
  return true;
}
