import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { PROBE_INTERVAL_MS, PROBE_TIMEOUT_MS, useConnectionQuality } from "./useConnectionQuality";

const S = "https://probe.example";
let clock = 0;
let delays: number[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  clock = 0;
  delays = [];
  vi.stubGlobal(
    "fetch",
    vi.fn((_url: string, init: RequestInit) => {
      const delay = delays.shift() ?? 50;
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          clock += delay;
          resolve(new Response(""));
        }, delay);
        init.signal?.addEventListener("abort", () => {
          clearTimeout(timer);
          reject(new DOMException("aborted", "AbortError"));
        });
      });
    }),
  );
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const advance = (ms: number) => act(async () => {
  await vi.advanceTimersByTimeAsync(ms);
});

it("discards the first answer, then keeps a smoothed value every 30 s", async () => {
  delays = [400, 60, 160];
  const { result } = renderHook(() => useConnectionQuality(S, () => clock));
  await advance(400);
  expect(result.current).toBeNull();
  await advance(60);
  expect(result.current).toBe(60);
  expect(fetch).toHaveBeenCalledTimes(2);
  await advance(PROBE_INTERVAL_MS + 160);
  expect(result.current).toBe(Math.round(0.3 * 160 + 0.7 * 60));
  expect((vi.mocked(fetch).mock.calls[0]![1] as RequestInit).cache).toBe("no-store");
});

it("clears the value when a probe times out after 5 s", async () => {
  delays = [10, 20, 60_000];
  const { result } = renderHook(() => useConnectionQuality(S, () => clock));
  await advance(30);
  expect(result.current).toBe(20);
  await advance(PROBE_INTERVAL_MS + PROBE_TIMEOUT_MS);
  expect(result.current).toBeNull();
});
