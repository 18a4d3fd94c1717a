// What the send path talks to. Tests swap these for a fake server, a fake cache and a clock.
import { apiFetch } from "../../core/api";
import { isDesktopHost } from "../../core/hostBridge";
import { localMessageStore, type LocalMessageStore } from "../../core/localStore";
import { signMessage } from "../../identity/keys";

export interface SendDeps {
  /** An authenticated request to a community server. */
  fetch: (baseUrl: string, path: string, init: RequestInit) => Promise<Response>;
  local: LocalMessageStore;
  /** The outbox is kept and flushed only where the desktop host holds the cache file. */
  outbox: boolean;
  sign: typeof signMessage;
  now: () => number;
  /** Reads a file back from its local object address. */
  readLocalFile: (uri: string) => Promise<Blob>;
  /** How long a message post and an upload may take before they count as failed. */
  postTimeoutMs: number;
  uploadTimeoutMs: number;
}

const defaults: SendDeps = {
  fetch: apiFetch,
  local: localMessageStore,
  outbox: isDesktopHost,
  sign: signMessage,
  now: () => Date.now(),
  readLocalFile: async (uri) => {
    const response = await fetch(uri);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    return response.blob();
  },
  postTimeoutMs: 30_000,
  uploadTimeoutMs: 300_000,
};

let current: SendDeps = defaults;

export const sendDeps = (): SendDeps => current;

export function setSendDeps(partial: Partial<SendDeps>): void {
  current = { ...current, ...partial };
}

export function resetSendDeps(): void {
  current = defaults;
}

/** Cache and outbox failures never stop a send. */
export async function quietly<T>(operation: Promise<T>): Promise<T | undefined> {
  try {
    return await operation;
  } catch {
    return undefined;
  }
}
