// Loads the loaded server: the cached structure first, then every request at once, again
// after a reconnect (at most once per 2 s); members from their cache, then once over REST.
import { useEffect } from "react";
import { onSocketReconnect } from "../../core/realtime";
import { useAppStore } from "../../core/store/appStore";
import { getClientId } from "../../core/clientId";
import { useIntegrationsStore } from "../../core/integrations/integrationsStore";
import { useNotificationPrefsStore } from "../notifications/notificationPrefsStore";
import {
  loadChannelGroups,
  loadChannels,
  loadEmojis,
  loadMembers,
  loadMyPermissions,
  loadPresence,
  loadServerRoot,
  loadServerSettings,
  loadVoiceState,
  type LoadContext,
} from "./serverLoads";
import { readChannelsCache, readMembersCache } from "./structureCache";

export const RELOAD_SPACING_MS = 2_000;

export function loadServerStructure(ctx: LoadContext): void {
  const server = ctx.serverUrl;
  void useNotificationPrefsStore.getState().load(server, true);
  void loadChannels(ctx);
  void loadChannelGroups(ctx);
  void loadServerRoot(ctx);
  void loadServerSettings(ctx);
  void loadPresence(ctx);
  void loadVoiceState(ctx, {
    elsewhere: () => useAppStore.getState().voiceConnection?.serverUrl !== server,
    clientId: getClientId,
  });
  void loadMyPermissions(ctx);
  void loadEmojis(ctx);
  void useIntegrationsStore.getState().load(server, { force: true });
}

async function showCachedStructure(ctx: LoadContext) {
  const cached = await readChannelsCache(ctx.identityKey, ctx.serverUrl);
  const store = useAppStore.getState();
  if (!cached || !ctx.isCurrent() || store.cache[ctx.serverUrl]?.channels?.length) return;
  if (cached.channels.length) store.setChannels(ctx.serverUrl, cached.channels);
  if (cached.channelGroups.length) store.setChannelGroups(ctx.serverUrl, cached.channelGroups);
}

export function useServerLoader(serverUrl: string | null, identityKey: string, now: () => number = Date.now): void {
  useEffect(() => {
    if (!serverUrl) return;
    let live = true;
    const ctx: LoadContext = { serverUrl, identityKey, isCurrent: () => live };
    if (!useAppStore.getState().cache[serverUrl]?.channels?.length) void showCachedStructure(ctx);
    loadServerStructure(ctx);
    let lastReload: number | null = null;
    const stop = onSocketReconnect(serverUrl, () => {
      const at = now();
      if (lastReload !== null && at - lastReload < RELOAD_SPACING_MS) return;
      lastReload = at;
      loadServerStructure(ctx);
    });
    return () => {
      live = false;
      stop();
    };
  }, [serverUrl, identityKey, now]);

  useEffect(() => {
    if (!serverUrl) return;
    let live = true;
    const ctx: LoadContext = { serverUrl, identityKey, isCurrent: () => live };
    void (async () => {
      if (!useAppStore.getState().members[serverUrl]) {
        const cached = await readMembersCache(identityKey, serverUrl);
        if (live && cached && !useAppStore.getState().members[serverUrl]) useAppStore.getState().setMembers(serverUrl, cached);
      }
      if (live) await loadMembers(ctx);
    })();
    return () => {
      live = false;
    };
  }, [serverUrl, identityKey]);
}

/** Permissions of every joined server the store holds none for, whenever that list changes. */
export function useJoinedPermissions(joinedUrls: readonly string[], identityKey: string): void {
  const joinedKey = joinedUrls.join("\n");
  useEffect(() => {
    let live = true;
    for (const serverUrl of joinedKey ? joinedKey.split("\n") : []) {
      if (useAppStore.getState().myPermissions[serverUrl]) continue;
      void loadMyPermissions({ serverUrl, identityKey, isCurrent: () => live });
    }
    return () => {
      live = false;
    };
  }, [joinedKey, identityKey]);
}
