// Binds a channel's data to the screen: opens it from the cache and the server, refreshes after
// every re-opened connection, applies the channel's live events and takes pending jumps.
import { useEffect, useMemo, useRef } from "react";
import { useServerSocket, useSocketReconnect } from "../../core/realtime";
import { channelKey, useAppStore, type ChatMessage } from "../../core/store/appStore";
import { showDesktopNotification } from "../notifications";
import { isInFlight } from "../send";
import { createChannelController, type ChannelController } from "./channelData";
import { createLiveEventHandler } from "./liveEvents";
import { useViewStore } from "./channelViewStore";

export interface ChannelDataOptions {
  identity: string;
  username: string;
  serverUrl: string;
  channelId: string;
  /** A message mentions the user; by default the desktop notification. */
  onMention?: (title: string, body: string, message: ChatMessage) => void;
}

export function useChannelData({ identity, username, serverUrl, channelId, onMention }: ChannelDataOptions): ChannelController {
  const key = channelKey(serverUrl, channelId);
  const mentionRef = useRef(onMention);
  mentionRef.current = onMention;
  const controller = useMemo(
    () => createChannelController({ identity, serverUrl, channelId, isSending: (id) => isInFlight(identity, id) }),
    [identity, serverUrl, channelId],
  );
  const live = useMemo(() => {
    const onMention = (title: string, body: string, message: ChatMessage) =>
      mentionRef.current ? mentionRef.current(title, body, message) : showDesktopNotification({ title, body, serverUrl });
    return createLiveEventHandler({ identity, username, serverUrl, channelId, onMention });
  }, [identity, username, serverUrl, channelId]);

  useEffect(() => {
    useViewStore.getState().resetView(key);
    void controller.open();
  }, [key, controller]);

  useEffect(() => () => live.dispose(), [live]);

  useSocketReconnect(serverUrl, () => void controller.refresh());
  useServerSocket(serverUrl, (frame) => live.handle(frame));

  const pendingJump = useAppStore((s) => s.pendingJump);
  useEffect(() => {
    if (!pendingJump || pendingJump.serverUrl !== serverUrl || String(pendingJump.channelId) !== channelId) return;
    useAppStore.getState().setPendingJump(null);
    void controller.openAtMessage(Number(pendingJump.messageId));
  }, [pendingJump, serverUrl, channelId, controller]);

  return controller;
}
