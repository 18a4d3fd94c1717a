// Turns the user's key bindings into actions on the window's key-down.
import { useEffect, useRef } from "react";
import { bindingFromEvent, bindingsEqual, KEY_ACTIONS, type KeyAction, type KeyBindingMap } from "../../core/keyBindings";
import { useAppStore } from "../../core/store/appStore";
import { navigableChannels, nextUnreadChannel, stepChannel } from "../../core/channelRules";
import { isHideMuted } from "../channels/useHideMuted";
import { useNotificationPrefsStore } from "../notifications/notificationPrefsStore";
import { useUiStore } from "../settings/uiStore";
import { currentCallControls } from "../../core/callControls";
import { goHistory, toggleLastServer } from "./useNavigationHistory";
import { selectedChannelOf, useChatViewStore } from "./chatViewStore";

type KeyEventLike = Pick<KeyboardEvent, "ctrlKey" | "metaKey" | "altKey" | "shiftKey" | "key">;

export function keyActionFor(event: KeyEventLike, bindings: KeyBindingMap): KeyAction | null {
  const pressed = bindingFromEvent(event);
  return KEY_ACTIONS.find((action) => bindingsEqual(bindings[action], pressed)) ?? null;
}

function stepThroughChannels(action: "channel:prev" | "channel:next" | "channel:nextUnread") {
  const store = useAppStore.getState();
  const server = store.activeServerUrl;
  if (!server) return;
  const view = useChatViewStore.getState();
  const selectedId = selectedChannelOf(view.selection, server);
  const prefs = useNotificationPrefsStore.getState();
  const isMuted = (id: string) => prefs.isMuted(server, id);
  const list = navigableChannels(store.cache[server]?.channels ?? [], store.cache[server]?.channelGroups ?? [], {
    collapsedGroupIds: store.collapsedGroupIds[server],
    hideMuted: isHideMuted(server),
    isMuted,
    selectedId,
  });
  const target =
    action === "channel:nextUnread"
      ? nextUnreadChannel(list, selectedId, (id) => store.readState[server]?.[id]?.unread === true, isMuted)
      : stepChannel(list, selectedId, action === "channel:prev" ? -1 : 1);
  if (target) view.selectChannel(server, String(target.id));
}

/** Runs one action; answers whether the key's default was suppressed. */
export function runKeyAction(action: KeyAction, joinedUrls: readonly string[], now: number = Date.now()): boolean {
  if (action === "voice:toggleMute" || action === "voice:toggleDeafen" || action === "voice:toggleScreenShare") {
    const call = currentCallControls();
    if (!call) return false;
    if (action === "voice:toggleMute") {
      if (!call.micLocked) call.toggleMute();
      return true;
    }
    if (action === "voice:toggleDeafen") {
      if (!call.deafenLocked) call.toggleDeafen();
      return true;
    }
    if (!call.screenShareAllowed) return false;
    call.toggleScreenShare();
    return true;
  }
  if (action === "search:toggle") {
    if (!useAppStore.getState().activeServerUrl) return false;
    const view = useChatViewStore.getState();
    view.setSearchOpen(!view.searchOpen);
    return true;
  }
  if (action === "history:back" || action === "history:forward") goHistory(action === "history:back" ? -1 : 1, now);
  else if (action === "nav:toggleLastServer") toggleLastServer(joinedUrls);
  else stepThroughChannels(action);
  return true;
}

export function useKeyActions(joinedUrls: readonly string[]): void {
  const joined = useRef(joinedUrls);
  joined.current = joinedUrls;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (useUiStore.getState().showKeyConfig || event.getModifierState?.("AltGraph")) return;
      const action = keyActionFor(event, useAppStore.getState().keyBindings);
      if (action && runKeyAction(action, joined.current)) event.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
