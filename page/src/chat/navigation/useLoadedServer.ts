// The loaded server: the active one, or while the direct messages are shown the one active
// before, as long as it is still joined. Also the joined servers and the selected channel.
import { useEffect, useMemo } from "react";
import { useAppStore } from "../../core/store/appStore";
import type { ServerEntry } from "../../identity";
import { canJoinVoice, sameId } from "../../core/channelRules";
import { selectedChannelOf, useChatViewStore } from "./chatViewStore";

export const joinedServers = (servers: readonly ServerEntry[]) => servers.filter((s) => !s.pending && !s.kicked);

export function loadedServerUrl(activeUrl: string | null, lastUrl: string | null, servers: readonly ServerEntry[]): string | null {
  const joined = joinedServers(servers);
  const isJoined = (url: string | null) => url !== null && joined.some((s) => s.url === url);
  if (activeUrl !== null) return isJoined(activeUrl) ? activeUrl : null;
  return isJoined(lastUrl) ? lastUrl : null;
}

export function useLoadedServer(servers: readonly ServerEntry[]) {
  const activeUrl = useAppStore((s) => s.activeServerUrl);
  const lastUrl = useChatViewStore((s) => s.lastServerUrl);
  useEffect(() => {
    if (activeUrl !== null) useChatViewStore.getState().setLastServerUrl(activeUrl);
  }, [activeUrl]);
  const joinedUrls = useMemo(() => joinedServers(servers).map((s) => s.url), [servers]);
  // A remembered server that is no longer joined is not shown.
  useEffect(() => {
    if (activeUrl !== null && !joinedUrls.includes(activeUrl)) useAppStore.getState().setActiveServerUrl(null);
  }, [activeUrl, joinedUrls]);
  return { activeUrl, loadedUrl: loadedServerUrl(activeUrl, lastUrl, servers), joinedUrls };
}

/** Keeps a listed channel selected on the loaded server, and drops a voice connection that can no longer be held. */
export function useChannelSelection(loadedUrl: string | null, now: () => number = Date.now): string | null {
  const channels = useAppStore((s) => (loadedUrl ? s.cache[loadedUrl]?.channels : undefined));
  const selection = useChatViewStore((s) => s.selection);
  const settling = useChatViewStore((s) => s.history.settling);
  const voiceConnection = useAppStore((s) => s.voiceConnection);
  const selected = selectedChannelOf(selection, loadedUrl);

  useEffect(() => {
    if (!loadedUrl) return;
    const list = channels ?? [];
    const view = useChatViewStore.getState();
    const target =
      settling && settling.serverUrl === loadedUrl && now() < settling.until && settling.channelId !== null
        ? list.find((c) => sameId(c.id, settling.channelId))
        : undefined;
    if (target) {
      if (!sameId(target.id, selected)) view.selectChannel(loadedUrl, String(target.id));
      return;
    }
    if (selection?.serverUrl === loadedUrl && selected !== null && list.some((c) => sameId(c.id, selected))) return;
    view.selectChannel(loadedUrl, list[0] ? String(list[0].id) : null);
  }, [loadedUrl, channels, selection, selected, settling, now]);

  useEffect(() => {
    if (!loadedUrl || !voiceConnection || voiceConnection.serverUrl !== loadedUrl) return;
    const list = channels ?? [];
    if (list.length === 0) return;
    const channel = list.find((c) => sameId(c.id, voiceConnection.channelId));
    if (!channel || !canJoinVoice(channel)) useAppStore.getState().setVoiceConnection(null);
  }, [loadedUrl, channels, voiceConnection]);

  return selected;
}
