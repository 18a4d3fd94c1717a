// Resolves navigation requests from notifications whenever something they depend on changes.
import { useEffect } from "react";
import { useAppStore } from "../../core/store/appStore";
import { sameId } from "../../core/channelRules";
import { resolvePendingOpen } from "./pendingOpen";
import { useChatViewStore } from "./chatViewStore";

export function usePendingOpen(joinedUrls: readonly string[], now: () => number = Date.now): void {
  const request = useAppStore((s) => s.pendingOpen);
  const activeUrl = useAppStore((s) => s.activeServerUrl);
  const channels = useAppStore((s) => (activeUrl ? s.cache[activeUrl]?.channels : undefined));
  const friends = useAppStore((s) => s.friends);
  const joinedKey = joinedUrls.join("\n");

  useEffect(() => {
    if (!request) return;
    const store = useAppStore.getState();
    const step = resolvePendingOpen(request, {
      now: now(),
      activeServerUrl: activeUrl,
      joinedServerUrls: joinedKey ? joinedKey.split("\n") : [],
      isChannelListed: (server, id) => (store.cache[server]?.channels ?? []).some((c) => sameId(c.id, id)),
      isFriend: (key) => friends.some((f) => f.publicKey === key),
    });
    const view = useChatViewStore.getState();
    switch (step.show) {
      case "dms":
        store.setActiveServerUrl(null);
        break;
      case "dm":
        store.setActiveServerUrl(null);
        store.setActiveDmFriendPublicKey(step.friendPublicKey);
        break;
      case "server":
        store.setActiveServerUrl(step.serverUrl);
        break;
      case "channel":
        if (step.messageId !== undefined) {
          store.setPendingJump({ serverUrl: step.serverUrl, channelId: step.channelId, messageId: step.messageId });
        }
        view.selectChannel(step.serverUrl, step.channelId);
        view.setSearchOpen(false);
        break;
      default:
        break;
    }
    if (step.drop) {
      if (useAppStore.getState().pendingOpen === request) store.setPendingOpen(null);
      return;
    }
    if (step.show === "nothing" && step.waitUntil !== undefined) {
      // Evaluated again when the wait is over; a changed request replaces this timer.
      const timer = setTimeout(() => {
        const latest = useAppStore.getState().pendingOpen;
        if (latest === request) store.setPendingOpen({ ...request });
      }, Math.max(0, step.waitUntil - now()));
      return () => clearTimeout(timer);
    }
  }, [request, activeUrl, channels, friends, joinedKey, now]);
}
