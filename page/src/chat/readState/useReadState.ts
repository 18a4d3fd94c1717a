// Read state: the loaded server's on load, the current channel marked read on every change,
// and the other joined servers polled every 60 s while the page is visible.
import { useEffect, useRef } from "react";
import { useAppStore } from "../../core/store/appStore";
import { selectedChannelOf, useChatViewStore } from "../navigation/chatViewStore";
import { loadReadState, postChannelRead } from "../servers/serverLoads";

export const READ_STATE_POLL_MS = 60_000;

export function useReadState(loadedUrl: string | null, currentChannelId: string | null, joinedUrls: readonly string[], identityKey: string) {
  useEffect(() => {
    if (!loadedUrl) return;
    let live = true;
    void loadReadState({ serverUrl: loadedUrl, identityKey, isCurrent: () => live }).then((map) => {
      if (!map || !live) return;
      const store = useAppStore.getState();
      store.setReadState(loadedUrl, map);
      const selected = selectedChannelOf(useChatViewStore.getState().selection, loadedUrl);
      if (selected) store.markChannelRead(loadedUrl, selected);
    });
    return () => {
      live = false;
    };
  }, [loadedUrl, identityKey]);

  useEffect(() => {
    if (!loadedUrl || !currentChannelId) return;
    useAppStore.getState().markChannelRead(loadedUrl, currentChannelId);
    postChannelRead(loadedUrl, currentChannelId);
  }, [loadedUrl, currentChannelId]);

  const loaded = useRef(loadedUrl);
  loaded.current = loadedUrl;
  const othersKey = joinedUrls.filter((url) => url !== loadedUrl).join("\n");
  useEffect(() => {
    const others = othersKey ? othersKey.split("\n") : [];
    if (others.length === 0) return;
    let live = true;
    const poll = () => {
      for (const serverUrl of others) {
        void loadReadState({ serverUrl, identityKey, isCurrent: () => live }).then((map) => {
          if (map && live && loaded.current !== serverUrl) useAppStore.getState().setReadState(serverUrl, map);
        });
      }
    };
    poll();
    const timer = setInterval(() => {
      if (document.visibilityState === "visible") poll();
    }, READ_STATE_POLL_MS);
    const onVisibility = () => {
      if (document.visibilityState === "visible") poll();
    };
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      live = false;
      clearInterval(timer);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [othersKey, identityKey]);
}
