// Stands in for the integrations store (bots and webhooks) until the integrations work
// replaces it. Loading asks the server once and keeps whether it answered.
import { create } from "zustand";
import { apiFetch } from "../../core/api";

interface IntegrationsState {
  byServer: Record<string, { status: "ready" | "unsupported"; data: unknown }>;
  load(serverUrl: string, options?: { force?: boolean }): Promise<void>;
}

export const useIntegrationsStore = create<IntegrationsState>()((set, get) => ({
  byServer: {},
  async load(serverUrl, options = {}) {
    if (!options.force && get().byServer[serverUrl]) return;
    try {
      const response = await apiFetch(serverUrl, "/integrations");
      if (response.status === 404) {
        set((s) => ({ byServer: { ...s.byServer, [serverUrl]: { status: "unsupported", data: null } } }));
        return;
      }
      if (!response.ok) return;
      const data: unknown = await response.json();
      set((s) => ({ byServer: { ...s.byServer, [serverUrl]: { status: "ready", data } } }));
    } catch {
      // Ignored like every background load.
    }
  },
}));
