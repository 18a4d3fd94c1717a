// The bridge object the host injects into every document of its windows.
export interface HostBridgeObject {
  invoke(command: string, args: Record<string, unknown>, options?: Record<string, unknown>): Promise<unknown>;
  // Registers a page callback; the host calls it by id. `once` drops it after the first call.
  transformCallback(callback: (data: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
  metadata: { currentWindow: { label: string } };
}

declare global {
  interface Window {
    __LUMETTA_HOST__?: HostBridgeObject;
  }
}

export function hostObject(): HostBridgeObject | undefined {
  return typeof window === "undefined" ? undefined : window.__LUMETTA_HOST__;
}

// The label of the window this page runs in; null outside the host.
export function currentWindowLabel(): string | null {
  return hostObject()?.metadata?.currentWindow?.label ?? null;
}
