import { beforeEach, describe, expect, it } from "vitest";
import { defaultKeyBindings } from "../../core/keyBindings";
import { useAppStore, type Channel } from "../../core/store/appStore";
import { setHideMuted } from "../channels/useHideMuted";
import { initialHistory, recordPlace } from "./history";
import { keyActionFor, runKeyAction } from "./useKeyActions";
import { selectedChannelOf, useChatViewStore } from "./chatViewStore";

const S = "https://keys.example";
const T = "https://other.example";
const ch = (id: string, position: number, extra: Partial<Channel> = {}): Channel => ({ id, name: id, type: "text", position, groupId: "g", ...extra });
const selected = () => selectedChannelOf(useChatViewStore.getState().selection, S);

beforeEach(() => {
  localStorage.clear();
  useChatViewStore.getState().reset();
  const store = useAppStore.getState();
  store.setChannels(S, [ch("t1", 0), ch("v", 1, { type: "voice" }), ch("t2", 2), ch("t3", 3)]);
  store.setChannelGroups(S, [{ id: "g", name: "G", position: 0 }]);
  store.setReadState(S, {});
  store.setActiveServerUrl(S);
  setHideMuted(S, false);
  useChatViewStore.getState().selectChannel(S, "t3");
});

describe("key actions", () => {
  it.each([
    [{ altKey: true, key: "ArrowDown" }, "channel:next"],
    [{ altKey: true, shiftKey: true, key: "ArrowDown" }, "channel:nextUnread"],
    [{ ctrlKey: true, shiftKey: true, key: "F" }, "search:toggle"],
    [{ metaKey: true, altKey: true, key: "ArrowLeft" }, "history:back"],
    [{ key: "ArrowDown" }, null],
  ])("%j is %s", (event, action) => {
    const full = { ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...event };
    expect(keyActionFor(full, defaultKeyBindings())).toBe(action);
  });

  it("steps through text channels and wraps", () => {
    expect(runKeyAction("channel:next", [S])).toBe(true);
    expect(selected()).toBe("t1");
    runKeyAction("channel:prev", [S]);
    expect(selected()).toBe("t3");
    runKeyAction("channel:prev", [S]);
    expect(selected()).toBe("t2");
  });

  it("keeps a muted selected channel in the walk while muted ones are hidden", () => {
    localStorage.setItem(`muted_channels_${S}`, JSON.stringify(["t2"]));
    setHideMuted(S, true);
    useChatViewStore.getState().selectChannel(S, "t2");
    runKeyAction("channel:next", [S]);
    expect(selected()).toBe("t3");
    runKeyAction("channel:next", [S]);
    runKeyAction("channel:next", [S]);
    expect(selected()).toBe("t3");
  });

  it("goes to the next unread channel, skipping muted ones", () => {
    localStorage.setItem(`muted_channels_${S}`, JSON.stringify(["t1"]));
    useAppStore.getState().setReadState(S, { t1: { unread: true, mentionCount: 0 }, t2: { unread: true, mentionCount: 0 } });
    runKeyAction("channel:nextUnread", [S]);
    expect(selected()).toBe("t2");
  });

  it("toggles the search only while a server is shown", () => {
    expect(runKeyAction("search:toggle", [S])).toBe(true);
    expect(useChatViewStore.getState().searchOpen).toBe(true);
    useAppStore.getState().setActiveServerUrl(null);
    expect(runKeyAction("search:toggle", [S])).toBe(false);
  });

  it("leaves voice keys alone while there is no call", () => {
    expect(runKeyAction("voice:toggleMute", [S])).toBe(false);
    expect(runKeyAction("voice:toggleScreenShare", [S])).toBe(false);
  });

  it("toggles between the direct messages and the last server", () => {
    useChatViewStore.getState().setLastServerUrl(S);
    runKeyAction("nav:toggleLastServer", [S]);
    expect(useAppStore.getState().activeServerUrl).toBeNull();
    runKeyAction("nav:toggleLastServer", [S]);
    expect(useAppStore.getState().activeServerUrl).toBe(S);
  });

  it("moves back and forward through the history", () => {
    useAppStore.getState().setChannels(T, [ch("x", 0)]);
    let history = initialHistory({ serverUrl: S, channelId: "t1" });
    history = recordPlace(history, { serverUrl: T, channelId: "x" }, true, 0);
    useChatViewStore.getState().setHistory(history);
    runKeyAction("history:back", [S, T]);
    expect(useAppStore.getState().activeServerUrl).toBe(S);
    expect(selected()).toBe("t1");
    runKeyAction("history:forward", [S, T]);
    expect(useAppStore.getState().activeServerUrl).toBe(T);
    expect(selectedChannelOf(useChatViewStore.getState().selection, T)).toBe("x");
  });
});
