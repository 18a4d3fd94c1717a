// Per server, the summary of its bots and webhooks that the chat uses to name their messages,
// and which bot or webhook card is open. At most one load per server runs; forced loads during
// a run coalesce into one more run.
import { create } from "zustand";
import { useEffect } from "react";
import { apiFetch } from "../api";
import { EMPTY_INTEGRATIONS, toIntegrationsInfo, type BotInfo, type IntegrationsInfo } from "./integrationRecords";

export interface ServerIntegrations {
  status: "ready" | "unsupported";
  data: IntegrationsInfo;
}

interface IntegrationsState {
  byServer: Record<string, ServerIntegrations>;
  card: { serverUrl: string; botId: string } | null;
  webhookCard: { serverUrl: string; webhookId: string } | null;
  load(serverUrl: string, options?: { force?: boolean }): Promise<void>;
  openBotCard(serverUrl: string, botId: string): void;
  closeBotCard(): void;
  openWebhookCard(serverUrl: string, webhookId: string): void;
  closeWebhookCard(): void;
}

const running = new Map<string, Promise<void>>();
const again = new Set<string>();

export const useIntegrationsStore = create<IntegrationsState>()((set, get) => {
  async function fetchOnce(serverUrl: string) {
    try {
      const response = await apiFetch(serverUrl, "/integrations");
      if (response.status === 404) {
        set((s) => ({ byServer: { ...s.byServer, [serverUrl]: { status: "unsupported", data: EMPTY_INTEGRATIONS } } }));
        return;
      }
      if (!response.ok) return;
      const data = toIntegrationsInfo(await response.json());
      set((s) => ({ byServer: { ...s.byServer, [serverUrl]: { status: "ready", data } } }));
    } catch {
      // A network failure leaves what was known.
    }
  }

  return {
    byServer: {},
    card: null,
    webhookCard: null,
    load(serverUrl, options = {}) {
      const current = running.get(serverUrl);
      if (current) {
        if (options.force) again.add(serverUrl);
        return current;
      }
      if (!options.force && get().byServer[serverUrl]) return Promise.resolve();
      const run = (async () => {
        try {
          do {
            again.delete(serverUrl);
            await fetchOnce(serverUrl);
          } while (again.has(serverUrl));
        } finally {
          running.delete(serverUrl);
        }
      })();
      running.set(serverUrl, run);
      return run;
    },
    openBotCard: (serverUrl, botId) => set({ card: { serverUrl, botId } }),
    closeBotCard: () => set({ card: null }),
    openWebhookCard: (serverUrl, webhookId) => set({ webhookCard: { serverUrl, webhookId } }),
    closeWebhookCard: () => set({ webhookCard: null }),
  };
});

export const reloadIntegrations = (serverUrl: string) => useIntegrationsStore.getState().load(serverUrl, { force: true });

export function useIntegrations(serverUrl: string): IntegrationsInfo {
  const data = useIntegrationsStore((s) => s.byServer[serverUrl]?.data);
  useEffect(() => {
    void useIntegrationsStore.getState().load(serverUrl);
  }, [serverUrl]);
  return data ?? EMPTY_INTEGRATIONS;
}

export const useServerBots = (serverUrl: string): BotInfo[] => useIntegrations(serverUrl).bots;
