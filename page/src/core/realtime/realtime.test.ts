import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { configureApiClient } from "../api/config";
import { journal, shortId } from "../journal/journal";
import { testConfig, type TestConfig } from "../api/testing/nodeIdentity";
import { FakeSocket } from "./testing/fakeSocket";
import { backoffDelay, DEFAULT_WS_TIMING, wsTiming } from "./timing";
import { socketAddress } from "./address";
import { connectServerSocket } from "./connection";
import { onSocketReconnect, sendSocketMessage, subscribeServerSocket } from "./subscriptions";
import type { SocketMessage, SocketRef } from "./servers";

const TIMING = { heartbeatMs: 1_000, deadAfterMs: 5_000, watchdogMs: 500, probeTimeoutMs: 800, backoffBaseMs: 100, backoffMaxMs: 1_600 };
let serial = 0;
let base: string;
let config: TestConfig;
const cleanups: (() => void)[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal("WebSocket", FakeSocket);
  globalThis.__LUMETTA_WS_TIMING__ = { ...TIMING };
  FakeSocket.reset();
  base = `https://srv${++serial}.example`;
  config = testConfig();
  config.tokens.set(base, "tok+/=");
  configureApiClient(config);
});

afterEach(() => {
  while (cleanups.length) cleanups.pop()!();
  globalThis.__LUMETTA_WS_TIMING__ = undefined;
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const settle = () => vi.advanceTimersByTimeAsync(0);
const events = (ev: string) => journal.recent().filter((e) => e.ev === ev && e.d?.srv === shortId(base));

async function subscribe(handler: (m: SocketMessage) => void = () => {}, ref?: SocketRef) {
  const unsubscribe = subscribeServerSocket(base, handler, ref);
  cleanups.push(unsubscribe);
  await settle();
  return unsubscribe;
}

describe("timing", () => {
  it.each([
    [1, 500, 1_000],
    [2, 1_000, 2_000],
    [3, 2_000, 4_000],
    [4, 4_000, 8_000],
    [5, 8_000, 16_000],
    [6, 15_000, 30_000],
    [7, 15_000, 30_000],
    [40, 15_000, 30_000],
  ])("attempt %i waits %i to %i ms with the defaults", (attempt, low, high) => {
    expect(backoffDelay(attempt, DEFAULT_WS_TIMING, 0)).toBe(low);
    expect(backoffDelay(attempt, DEFAULT_WS_TIMING, 0.999_999)).toBe(high);
    expect(backoffDelay(attempt, DEFAULT_WS_TIMING, 0.5)).toBe(Math.round(high * 0.75));
  });

  it("takes overrides key by key and ignores values that are not durations", () => {
    globalThis.__LUMETTA_WS_TIMING__ = { heartbeatMs: 5, deadAfterMs: -1, watchdogMs: Number.NaN };
    expect(wsTiming()).toEqual({ ...DEFAULT_WS_TIMING, heartbeatMs: 5 });
    globalThis.__LUMETTA_WS_TIMING__ = undefined;
    expect(wsTiming()).toEqual(DEFAULT_WS_TIMING);
  });

  it.each([
    ["https://a.example", "tok", "wss://a.example/ws?token=tok"],
    ["http://localhost:3000", "a+b/c=", "ws://localhost:3000/ws?token=a%2Bb%2Fc%3D"],
  ])("addresses %s with token %s", (url, token, expected) => {
    expect(socketAddress(url, token)).toBe(expected);
  });
});

describe("one socket per server", () => {
  it("shares one socket between subscribers and closes it after the last one", async () => {
    const seen: string[] = [];
    const leaveA = await subscribe((m) => seen.push(`a:${m.type}`));
    const leaveB = await subscribe((m) => seen.push(`b:${m.type}`));
    expect(FakeSocket.instances).toHaveLength(1);
    const socket = FakeSocket.last();
    expect(socket.url).toBe(`wss://srv${serial}.example/ws?token=tok%2B%2F%3D`);
    socket.open();
    socket.receive({ type: "NEW_MESSAGE" });
    expect(seen).toEqual(["a:NEW_MESSAGE", "b:NEW_MESSAGE"]);

    leaveA();
    expect(socket.closeCalls).toBe(0);
    leaveB();
    await settle();
    expect(socket.closeCalls).toBe(1);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(FakeSocket.instances).toHaveLength(1);
    expect(events("ws.dead")).toHaveLength(0);
    expect(events("ws.close").at(-1)).toMatchObject({ lvl: "info", d: { byUs: true, opened: true } });
  });

  it("sends a heartbeat at once on open and then every period", async () => {
    await subscribe();
    const socket = FakeSocket.last();
    socket.open();
    expect(socket.sent).toEqual(['{"type":"HEARTBEAT"}']);
    await vi.advanceTimersByTimeAsync(3_000);
    expect(socket.sent).toHaveLength(4);
    expect(events("ws.open").at(-1)).toMatchObject({ lvl: "info", d: { reconnect: false } });
  });

  it("keeps acknowledgements, unreadable frames and throwing handlers from the other handlers", async () => {
    const later: string[] = [];
    await subscribe((m) => {
      if (m.type === "BOOM") throw new Error("handler failed");
    });
    await subscribe((m) => later.push(m.type));
    const socket = FakeSocket.last();
    socket.open();
    for (const frame of [{ type: "HEARTBEAT_ACK" }, "not json", { type: "BOOM" }, { type: "TYPING" }]) socket.receive(frame);
    expect(later).toEqual(["TYPING"]);
    expect(socket.readyState).toBe(FakeSocket.OPEN);
  });

  it("hands frames over with avatar paths made absolute", async () => {
    const got: SocketMessage[] = [];
    await subscribe((m) => got.push(m));
    FakeSocket.last().open();
    const path = `/avatars/${"c".repeat(64)}.webp`;
    FakeSocket.last().receive({ type: "PROFILE_UPDATED", user: { pfp: path } });
    expect(got[0]).toEqual({ type: "PROFILE_UPDATED", user: { pfp: base + path } });
  });

  it("sends only on an open socket and queues nothing", async () => {
    await subscribe();
    const socket = FakeSocket.last();
    expect(sendSocketMessage(base, { type: "TYPING" })).toBe(false);
    socket.open();
    expect(sendSocketMessage(base, { type: "TYPING", channelId: "c" })).toBe(true);
    expect(socket.sent).toEqual(['{"type":"HEARTBEAT"}', '{"type":"TYPING","channelId":"c"}']);
    expect(sendSocketMessage("https://unknown.example", { type: "TYPING" })).toBe(false);
  });

  it("returns the live socket instead of opening a second one", async () => {
    await subscribe();
    expect(connectServerSocket(base)).toBe(FakeSocket.last());
    FakeSocket.last().open();
    expect(connectServerSocket(base)).toBe(FakeSocket.last());
    expect(FakeSocket.instances).toHaveLength(1);
  });
});

describe("reconnection", () => {
  it("does not reconnect after a close with 1000", async () => {
    await subscribe();
    FakeSocket.last().open();
    FakeSocket.last().serverClose(1000);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(FakeSocket.instances).toHaveLength(1);
    expect(events("ws.close").at(-1)).toMatchObject({ lvl: "warn", d: { code: 1000, opened: true, byUs: false } });
  });

  it("backs off after drops, starts again after an open, and tells the reconnect listeners", async () => {
    vi.spyOn(Math, "random").mockReturnValue(0.5);
    const reconnects = vi.fn();
    cleanups.push(onSocketReconnect(base, reconnects));
    await subscribe();
    FakeSocket.last().open();
    expect(reconnects).not.toHaveBeenCalled();

    FakeSocket.last().serverClose(1006);
    await vi.advanceTimersByTimeAsync(74); // 100 × 0.75
    expect(FakeSocket.instances).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeSocket.instances).toHaveLength(2);

    // This one fails before opening: a fresh sign-in, then the second step of the backoff.
    const fetchMock = stubSignIn();
    FakeSocket.last().serverClose(1006);
    await settle();
    expect(fetchMock).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(149); // 200 × 0.75
    expect(FakeSocket.instances).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeSocket.instances).toHaveLength(3);
    expect(FakeSocket.last().url).toContain("token=fresh-token");

    FakeSocket.last().open();
    expect(reconnects).toHaveBeenCalledTimes(1);
    expect(events("ws.open").at(-1)).toMatchObject({ d: { reconnect: true } });
    FakeSocket.last().serverClose(1006);
    await vi.advanceTimersByTimeAsync(75);
    expect(FakeSocket.instances).toHaveLength(4);
    FakeSocket.last().open();
    expect(reconnects).toHaveBeenCalledTimes(2);
  });

  it("signs in once before retrying a socket that was refused before it opened", async () => {
    config.tokens.delete(base);
    const fetchMock = stubSignIn();
    await subscribe();
    expect(fetchMock).toHaveBeenCalledTimes(2); // the first login of the subscription
    FakeSocket.last().serverClose(1006);
    await settle();
    expect(fetchMock.mock.calls.map((c) => String(c[0]))).toEqual([
      `${base}/auth/challenge`,
      `${base}/auth/verify`,
      `${base}/auth/challenge`,
      `${base}/auth/verify`,
    ]);
    expect(events("ws.close").at(-1)).toMatchObject({ d: { opened: false, byUs: false } });
    await vi.advanceTimersByTimeAsync(100);
    expect(FakeSocket.instances).toHaveLength(2);
  });

  it("replaces a silent socket and closes the old one when the new one opens", async () => {
    const ref: SocketRef = { current: null };
    await subscribe(() => {}, ref);
    const old = FakeSocket.last();
    old.open();
    expect(ref.current).toBe(old);
    await vi.advanceTimersByTimeAsync(5_500);
    expect(events("ws.dead")).toEqual([expect.objectContaining({ lvl: "warn", d: { srv: shortId(base), silentS: 6 } })]);
    expect(FakeSocket.instances).toHaveLength(2);
    const fresh = FakeSocket.last();
    expect(ref.current).toBe(fresh);

    const got: string[] = [];
    cleanups.push(subscribeServerSocket(base, (m) => got.push(m.type)));
    old.receive({ type: "LATE" });
    expect(got).toEqual([]);
    expect(old.closeCalls).toBe(0);
    fresh.open();
    await settle();
    expect(old.closeCalls).toBe(1);
    expect(events("ws.close").at(-1)).toMatchObject({ lvl: "info", d: { byUs: true } });
    await vi.advanceTimersByTimeAsync(4_000);
    expect(old.closeCalls).toBe(1);
    expect(FakeSocket.instances).toHaveLength(2);
  });

  it("closes a replaced socket after 3 s when its successor does not open", async () => {
    await subscribe();
    const old = FakeSocket.last();
    old.open();
    await vi.advanceTimersByTimeAsync(5_500);
    expect(FakeSocket.instances).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(2_999);
    expect(old.closeCalls).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(old.closeCalls).toBe(1);
  });

  it("keeps a socket that the server keeps talking on", async () => {
    await subscribe();
    const socket = FakeSocket.last();
    socket.open();
    for (let i = 0; i < 20; i += 1) {
      await vi.advanceTimersByTimeAsync(1_000);
      socket.receive({ type: "HEARTBEAT_ACK" });
    }
    expect(FakeSocket.instances).toHaveLength(1);
  });
});

describe("one sign-in per server", () => {
  // Sign-ins that answer only when the test says so.
  function heldSignIn() {
    const waiting: (() => void)[] = [];
    const mock = vi.fn(
      (url: string | URL | Request) =>
        new Promise<Response>((resolve) => {
          const answer = String(url).endsWith("/auth/challenge") ? { challenge: "c" } : { token: "fresh-token" };
          waiting.push(() => resolve(new Response(JSON.stringify(answer), { status: 200 })));
        }),
    );
    vi.stubGlobal("fetch", mock);
    const release = async () => {
      while (waiting.length) {
        waiting.shift()!();
        await settle();
      }
    };
    return { mock, release };
  }

  it("a probe while the first sign-in runs waits for it instead of opening a socket without a token", async () => {
    config.tokens.delete(base);
    const signIn = heldSignIn();
    await subscribe();
    for (const event of ["focus", "online"]) window.dispatchEvent(new Event(event));
    document.dispatchEvent(new Event("visibilitychange"));
    await settle();
    expect(FakeSocket.instances).toHaveLength(0);
    expect(signIn.mock).toHaveBeenCalledTimes(1); // the one challenge
    await signIn.release();
    expect(signIn.mock).toHaveBeenCalledTimes(2);
    expect(FakeSocket.instances.map((s) => s.url)).toEqual([`wss://${base.slice("https://".length)}/ws?token=fresh-token`]);
  });

  it("a socket whose sign-in fails tries again with backoff, never without a token", async () => {
    vi.spyOn(Math, "random").mockReturnValue(0);
    config.tokens.delete(base);
    const refusals = vi.fn(async () => new Response(JSON.stringify({ error: "down" }), { status: 503 }));
    vi.stubGlobal("fetch", refusals);
    await subscribe();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(FakeSocket.instances).toHaveLength(0);
    expect(refusals.mock.calls.length).toBeGreaterThan(2);
    stubSignIn();
    await vi.advanceTimersByTimeAsync(2_000);
    expect(FakeSocket.instances.map((s) => s.url.split("token=")[1])).toEqual(["fresh-token"]);
  });
});

describe("probe when the window comes back", () => {
  it("replaces an open socket that does not answer within the probe time", async () => {
    await subscribe();
    const socket = FakeSocket.last();
    socket.open();
    await vi.advanceTimersByTimeAsync(200);
    window.dispatchEvent(new Event("focus"));
    expect(socket.sent).toEqual(['{"type":"HEARTBEAT"}', '{"type":"HEARTBEAT"}']);
    await vi.advanceTimersByTimeAsync(799);
    expect(FakeSocket.instances).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeSocket.instances).toHaveLength(2);
  });

  it("keeps a socket that answers the probe", async () => {
    await subscribe();
    const socket = FakeSocket.last();
    socket.open();
    window.dispatchEvent(new Event("online"));
    await vi.advanceTimersByTimeAsync(300);
    socket.receive({ type: "HEARTBEAT_ACK" });
    await vi.advanceTimersByTimeAsync(2_000);
    expect(FakeSocket.instances).toHaveLength(1);
  });

  it("connects at once, with the backoff started over, while a reconnect is pending", async () => {
    vi.spyOn(Math, "random").mockReturnValue(0);
    stubSignIn();
    await subscribe();
    FakeSocket.last().open();
    FakeSocket.last().serverClose(1006);
    await vi.advanceTimersByTimeAsync(50); // attempt 1: 100 × 0.5
    FakeSocket.last().serverClose(1006); // refused before opening: attempt 2 (100 ms) pending
    await vi.advanceTimersByTimeAsync(10);
    expect(FakeSocket.instances).toHaveLength(2);

    window.dispatchEvent(new Event("focus"));
    expect(FakeSocket.instances).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(200);
    expect(FakeSocket.instances).toHaveLength(3); // the pending timer is gone
    FakeSocket.last().serverClose(1006);
    await vi.advanceTimersByTimeAsync(49);
    expect(FakeSocket.instances).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(1); // attempt 1 again, not 3
    expect(FakeSocket.instances).toHaveLength(4);
  });

  it("leaves a connecting socket alone and replaces a closing one", async () => {
    await subscribe();
    window.dispatchEvent(new Event("focus"));
    expect(FakeSocket.instances).toHaveLength(1);
    FakeSocket.last().readyState = FakeSocket.CLOSING;
    window.dispatchEvent(new Event("focus"));
    expect(FakeSocket.instances).toHaveLength(2);
  });
});

function stubSignIn() {
  const mock = vi.fn(async (url: string | URL | Request) => {
    const answer = String(url).endsWith("/auth/challenge") ? { challenge: "c" } : { token: "fresh-token" };
    return new Response(JSON.stringify(answer), { status: 200 });
  });
  vi.stubGlobal("fetch", mock);
  return mock;
}
