// @vitest-environment node
// The real-time connection against the local community server, with real sockets and timers.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startCommunityServer, type CommunityServer } from "../../../../testing/community-server/server.mjs";
import { configureApiClient } from "../api/config";
import { testConfig, type TestConfig } from "../api/testing/nodeIdentity";
import { openSockets, records, RecordingSocket, waitFor } from "./testing/recordingSocket";
import { subscribeServerSocket } from "./subscriptions";
import type { SocketMessage } from "./servers";

const TIMING = { heartbeatMs: 100, deadAfterMs: 300, watchdogMs: 25, probeTimeoutMs: 200, backoffBaseMs: 40, backoffMaxMs: 320 };
// Scheduling and a local round trip on a loaded machine.
const SLACK_MS = 60;

let server: CommunityServer;
let config: TestConfig;
let unsubscribe: (() => void) | null = null;
let received: SocketMessage[];
let doubled: boolean;
let watch: ReturnType<typeof setInterval>;

beforeAll(async () => {
  server = await startCommunityServer();
});
afterAll(() => server.close());

beforeEach(async () => {
  vi.stubGlobal("WebSocket", RecordingSocket);
  globalThis.__LUMETTA_WS_TIMING__ = { ...TIMING };
  records.length = 0;
  server.resetCounts();
  server.setSilent(false);
  config = testConfig();
  configureApiClient(config);
  received = [];
  doubled = false;
  watch = setInterval(() => {
    if (openSockets() > 1) doubled = true;
  }, 1);
  unsubscribe = subscribeServerSocket(server.url, (m) => received.push(m));
  await waitFor(() => server.sockets() === 1, 5_000, "first socket");
});

afterEach(async () => {
  unsubscribe?.();
  clearInterval(watch);
  await waitFor(() => server.sockets() === 0, 5_000, "sockets closed");
  globalThis.__LUMETTA_WS_TIMING__ = undefined;
  vi.unstubAllGlobals();
});

const signIns = () => server.requests("POST /auth/challenge");

describe("against the local server", () => {
  it("signs in once for the first socket and carries the token URL-encoded", async () => {
    expect(signIns()).toBe(1);
    expect(config.tokens.get(server.url)).toMatch(/[+/=]/);
    await waitFor(() => server.requests("WS HEARTBEAT") >= 2, 2_000, "heartbeats");
    server.push({ type: "PROFILE_UPDATED", pfp: `/avatars/${"a".repeat(64)}.webp` });
    await waitFor(() => received.length === 1);
    expect(received[0]).toEqual({ type: "PROFILE_UPDATED", pfp: `${server.url}/avatars/${"a".repeat(64)}.webp` });
  });

  it("reconnects after drops with delays inside the backoff bounds", async () => {
    for (let drop = 0; drop < 4; drop += 1) {
      const before = records.length;
      server.closeSockets(1006);
      await waitFor(() => records.length === before + 1 && records[before].openedAt !== null, 5_000, "reopen");
      const delay = records[before].createdAt - records[before - 1].closedAt!;
      expect(delay).toBeGreaterThanOrEqual(TIMING.backoffBaseMs * 0.5 - 2);
      expect(delay).toBeLessThanOrEqual(TIMING.backoffBaseMs + SLACK_MS);
    }
    expect(signIns()).toBe(1);
    expect(doubled).toBe(false);
  });

  it("grows the delay while the server refuses sockets, signing in before each retry", async () => {
    server.refuseUpgrades(3);
    const before = records.length;
    server.closeSockets(1006);
    await waitFor(() => records.length === before + 4 && records.at(-1)!.openedAt !== null, 10_000, "reopen");
    const attempts = records.slice(before - 1);
    for (let n = 1; n <= 4; n += 1) {
      const ceiling = Math.min(TIMING.backoffMaxMs, TIMING.backoffBaseMs * 2 ** (n - 1));
      const delay = attempts[n].createdAt - attempts[n - 1].closedAt!;
      expect(delay).toBeGreaterThanOrEqual(ceiling * 0.5 - 2);
      // The retry after a refusal waits for a sign-in first.
      expect(delay).toBeLessThanOrEqual(ceiling + 2 * SLACK_MS);
    }
    expect(signIns()).toBe(1 + 3);
  });

  it("replaces a silent socket without ever holding two open", async () => {
    server.setSilent(true);
    await waitFor(() => records.length >= 3, 5_000, "two replacements");
    server.setSilent(false);
    await new Promise((resolve) => setTimeout(resolve, TIMING.deadAfterMs * 2));
    const settled = records.length;
    await new Promise((resolve) => setTimeout(resolve, TIMING.deadAfterMs * 2));
    expect(records.length).toBe(settled);
    expect(records[0].closeCode).not.toBeNull();
    expect(doubled).toBe(false);
    expect(server.sockets()).toBe(1);
    expect(signIns()).toBe(1);
  });

  it("stays closed after the server closes with 1000", async () => {
    server.closeSockets(1000);
    await waitFor(() => records[0].closedAt !== null);
    await new Promise((resolve) => setTimeout(resolve, TIMING.backoffMaxMs * 2));
    expect(records).toHaveLength(1);
    expect(records[0].closeCode).toBe(1000);
  });

  it("keeps reconnecting after 1001", async () => {
    server.closeSockets(1001);
    await waitFor(() => records.length === 2 && records[1].openedAt !== null, 5_000, "reopen");
  });

  it("signs in once when the token is revoked mid-session", async () => {
    server.revokeTokens();
    server.closeSockets(1006);
    await waitFor(() => records.some((r, i) => i > 0 && r.openedAt !== null), 5_000, "reopen");
    expect(records[1].openedAt).toBeNull(); // refused with the revoked token
    expect(signIns()).toBe(2);
    expect(server.requests("POST /auth/verify")).toBe(2);
    expect(server.sockets()).toBe(1);
  });
});
