import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { act, cleanup, renderHook } from "@testing-library/react";
import { configureApiClient } from "../api/config";
import { testConfig } from "../api/testing/nodeIdentity";
import { FakeSocket } from "./testing/fakeSocket";
import { useServerSocket, useSocketReconnect } from "./hooks";
import type { SocketMessage } from "./servers";

const BASE = "https://hooks.example";

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal("WebSocket", FakeSocket);
  FakeSocket.reset();
  const config = testConfig();
  config.tokens.set(BASE, "t");
  configureApiClient(config);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

it("delivers to the latest handler and closes the socket when the screen goes", async () => {
  const first = vi.fn();
  const second = vi.fn();
  const { rerender, unmount } = renderHook(({ handler }) => useServerSocket(BASE, handler), {
    initialProps: { handler: first as (m: SocketMessage) => void },
  });
  await act(() => vi.advanceTimersByTimeAsync(0));
  const socket = FakeSocket.last();
  socket.open();
  rerender({ handler: second });
  socket.receive({ type: "TYPING" });
  expect(first).not.toHaveBeenCalled();
  expect(second).toHaveBeenCalledWith({ type: "TYPING" });
  unmount();
  expect(socket.closeCalls).toBe(1);
});

it("does nothing without a server", async () => {
  renderHook(() => useServerSocket(null, () => {}));
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(FakeSocket.instances).toHaveLength(0);
});

it("keeps reconnect listeners across a resubscription and survives a throwing one", async () => {
  const seen: string[] = [];
  renderHook(() => {
    useSocketReconnect(BASE, () => {
      throw new Error("screen failed");
    });
    useSocketReconnect(BASE, () => seen.push("reload"));
  });
  const socketHook = renderHook(() => useServerSocket(BASE, () => {}));
  await act(() => vi.advanceTimersByTimeAsync(0));
  FakeSocket.last().open();
  socketHook.unmount();

  renderHook(() => useServerSocket(BASE, () => {}));
  await act(() => vi.advanceTimersByTimeAsync(0));
  FakeSocket.last().open();
  expect(seen).toEqual([]); // a first open after a new subscription is no reconnect
  FakeSocket.last().serverClose(1006);
  await act(() => vi.advanceTimersByTimeAsync(1_000));
  FakeSocket.last().open();
  expect(seen).toEqual(["reload"]);
});
