// Whether a server's channel list leaves out muted channels; a device setting per server.
import { create } from "zustand";
import { readCacheSync, writeCache } from "../../core/cache/kvCache";

export const hideMutedKey = (serverUrl: string) => `hide_muted_channels_${serverUrl}`;

const useHideMutedStore = create<{ byServer: Record<string, boolean> }>()(() => ({ byServer: {} }));

export function isHideMuted(serverUrl: string | null): boolean {
  if (!serverUrl) return false;
  const known = useHideMutedStore.getState().byServer[serverUrl];
  return known ?? readCacheSync(hideMutedKey(serverUrl)) === "true";
}

export function setHideMuted(serverUrl: string, hide: boolean): void {
  writeCache(hideMutedKey(serverUrl), hide ? "true" : "false");
  useHideMutedStore.setState((s) => ({ byServer: { ...s.byServer, [serverUrl]: hide } }));
}

export function useHideMuted(serverUrl: string | null): { hideMuted: boolean; toggleHideMuted: () => void } {
  useHideMutedStore((s) => (serverUrl ? s.byServer[serverUrl] : undefined));
  const hideMuted = isHideMuted(serverUrl);
  return { hideMuted, toggleHideMuted: () => serverUrl && setHideMuted(serverUrl, !hideMuted) };
}
