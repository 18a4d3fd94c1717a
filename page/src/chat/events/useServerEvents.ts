// Routes the loaded server's real-time messages through the reducer, with the requests,
// identity operations and other stores they need.
import { useRef } from "react";
import { invalidateUserProfile } from "../../core/api";
import { writeCache } from "../../core/cache/kvCache";
import { localMessageStore } from "../../core/localStore";
import { useServerSocket, type SocketMessage } from "../../core/realtime";
import { useAppStore } from "../../core/store/appStore";
import type { IdentityContextValue } from "../../identity";
import { useActivityStore } from "../presence/activityStore";
import { useIntegrationsStore } from "../../core/integrations/integrationsStore";
import { pollJoinRequests } from "../../core/api/joinRequests";
import { isEveryMessageSoundEnabled, isMentionSoundEnabled, playSound } from "../../core/sounds";
import { loadChannelGroups, loadEmojis, loadMyPermissions, type LoadContext } from "../servers/serverLoads";
import { createCountedIds, type CountedIds } from "./countedIds";
import { applyServerEvent, type EventDeps } from "./serverEvents";
import { countNewMessage } from "./unreadCounting";

export interface ServerEventOptions {
  identity: Pick<IdentityContextValue, "servers" | "updateServer" | "deleteServer">;
  myKey: string;
  currentChannelId: string | null;
}

export function eventDepsFor(serverUrl: string, options: ServerEventOptions, counted: CountedIds, isCurrent: () => boolean): EventDeps {
  const ctx: LoadContext = { serverUrl, identityKey: options.myKey, isCurrent };
  const activity = useActivityStore.getState();
  return {
    serverUrl,
    myKey: options.myKey,
    store: useAppStore,
    servers: () => options.identity.servers,
    updateServer: options.identity.updateServer,
    deleteServer: options.identity.deleteServer,
    fetchGroups: () => void loadChannelGroups(ctx),
    refreshPermissions: () => void loadMyPermissions(ctx, false),
    reloadEmojis: () => void loadEmojis(ctx),
    reloadIntegrations: () => void useIntegrationsStore.getState().load(serverUrl, { force: true }),
    pollJoinRequests: () => void pollJoinRequests(serverUrl, { notifyOnIncrease: true }),
    clearChannelCache: (channelId) =>
      void localMessageStore.clearChannelCache(options.myKey, serverUrl, channelId).catch(() => {}),
    invalidateUser: (publicKey) => {
      invalidateUserProfile(publicKey);
      writeCache(`avatar:${publicKey}`, "");
    },
    activity: {
      setSnapshot: (activities, lines) => activity.setSnapshot(serverUrl, activities, lines),
      setActivity: (publicKey, one, list) => activity.setActivity(serverUrl, publicKey, one, list),
      dropPerson: (publicKey) => activity.dropPerson(serverUrl, publicKey),
    },
    holdsPermission: (permission) => useAppStore.getState().myPermissions[serverUrl]?.includes(permission) ?? false,
    onNewMessage: (message: SocketMessage) => {
      const outcome = countNewMessage(message, {
        myKey: options.myKey,
        currentChannelId: options.currentChannelId,
        counted,
        mentionSoundOn: isMentionSoundEnabled(),
        everyMessageSoundOn: isEveryMessageSoundEnabled(),
      });
      if (!outcome.counted) return;
      useAppStore.getState().incrementUnread(serverUrl, outcome.channelId, outcome.mention);
      if (outcome.sound) playSound("mention");
    },
  };
}

export function useServerEvents(serverUrl: string | null, options: ServerEventOptions): void {
  const counted = useRef<CountedIds | null>(null);
  counted.current ??= createCountedIds();
  const latest = useRef({ serverUrl, options });
  latest.current = { serverUrl, options };
  useServerSocket(serverUrl, (message) => {
    if (!serverUrl) return;
    const isCurrent = () => latest.current.serverUrl === serverUrl;
    applyServerEvent(message, eventDepsFor(serverUrl, latest.current.options, counted.current!, isCurrent));
  });
}
