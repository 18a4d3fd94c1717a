import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";

const sent: unknown[] = [];
const reconnect: (() => void)[] = [];
vi.mock("../../core/realtime", () => ({
  sendSocketMessage: (_url: string, message: unknown) => {
    sent.push(message);
    return true;
  },
  onSocketReconnect: (_url: string, listener: () => void) => {
    reconnect.push(listener);
    return () => {};
  },
}));

const { useActivityHeartbeat, IDLE_CHECK_MS } = await import("./useActivityHeartbeat");

let clock = 0;
const now = () => clock;
const tick = (ms: number) =>
  act(async () => {
    clock += ms;
    await vi.advanceTimersByTimeAsync(ms);
  });

beforeEach(() => {
  vi.useFakeTimers();
  clock = 100_000;
  sent.length = 0;
  reconnect.length = 0;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

it("reports activity at most every 30 s while there was input in the last minute", async () => {
  renderHook(() => useActivityHeartbeat("https://s.example", now));
  await tick(IDLE_CHECK_MS);
  expect(sent).toEqual([{ type: "ACTIVITY" }]);
  window.dispatchEvent(new Event("mousemove"));
  await tick(IDLE_CHECK_MS);
  expect(sent).toHaveLength(1);
  await tick(30_000);
  expect(sent).toHaveLength(2);
  // A minute without input: nothing more.
  await tick(70_000);
  const quiet = sent.length;
  await tick(60_000);
  expect(sent).toHaveLength(quiet);
  window.dispatchEvent(new Event("keydown"));
  expect(sent).toHaveLength(quiet + 1);
});

it("reports at once after the connection re-opens", async () => {
  renderHook(() => useActivityHeartbeat("https://s.example", now));
  await tick(IDLE_CHECK_MS);
  expect(sent).toHaveLength(1);
  reconnect.forEach((listener) => listener());
  window.dispatchEvent(new Event("focus"));
  expect(sent).toHaveLength(2);
});
