import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import { useChatViewStore } from "../navigation/chatViewStore";
import { installFakeServer } from "../servers/testing/fakeServer";
import { READ_STATE_POLL_MS, useReadState } from "./useReadState";

const A = "https://a.example";
const B = "https://b.example";

const flush = () => act(async () => {
  await vi.advanceTimersByTimeAsync(0);
});

let visibility: DocumentVisibilityState = "visible";

beforeEach(() => {
  vi.useFakeTimers();
  visibility = "visible";
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => visibility });
  useAppStore.setState({ readState: {} });
  useChatViewStore.getState().reset();
  useChatViewStore.getState().selectChannel(A, "c1");
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

it("replaces the loaded server's read state, then marks the selected channel read and tells the server", async () => {
  const server = installFakeServer(A, {
    "GET /me/read-state": () => ({ body: { c1: { unread: true, mentionCount: 2 }, c2: { unread: true, mentionCount: 1 } } }),
    "POST /channels/c1/read": () => ({ body: { ok: true } }),
  });
  renderHook(() => useReadState(A, "c1", [A], "me"));
  await flush();
  expect(useAppStore.getState().readState[A]).toEqual({ c1: { unread: false, mentionCount: 0 }, c2: { unread: true, mentionCount: 1 } });
  expect(server.count("POST /channels/c1/read")).toBe(1);
});

it("polls the other joined servers every 60 s while visible and when the page shows again", async () => {
  const calls: string[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (input: string) => {
      calls.push(String(input));
      return new Response(JSON.stringify({ x: { unread: true, mentionCount: calls.length } }));
    }),
  );
  const count = () => calls.filter((url) => url.startsWith(B)).length;
  const { configureApiClient } = await import("../../core/api");
  configureApiClient({ publicKey: "me", signChallenge: async () => "s", getSessionToken: () => "t", setSessionToken: () => {}, onSessionExpired: () => {} });
  renderHook(() => useReadState(A, null, [A, B], "me"));
  await flush();
  expect(count()).toBe(1);
  await act(async () => {
    await vi.advanceTimersByTimeAsync(READ_STATE_POLL_MS);
  });
  expect(count()).toBe(2);
  visibility = "hidden";
  await act(async () => {
    await vi.advanceTimersByTimeAsync(READ_STATE_POLL_MS);
  });
  expect(count()).toBe(2);
  visibility = "visible";
  await act(async () => {
    document.dispatchEvent(new Event("visibilitychange"));
    await vi.advanceTimersByTimeAsync(0);
  });
  expect(count()).toBe(3);
  expect(useAppStore.getState().readState[B]?.x?.unread).toBe(true);
});
