import { expect, it } from "vitest";
import type { NavigationRequest } from "../../core/store/appStore";
import { PENDING_OPEN_WAIT_MS, resolvePendingOpen, type OpenContext } from "./pendingOpen";

const S = "https://s.example";
const T = "https://t.example";
const context = (extra: Partial<OpenContext> = {}): OpenContext => ({
  now: 1_000,
  activeServerUrl: S,
  joinedServerUrls: [S, T],
  isChannelListed: (server, id) => server === S && id === "c1",
  isFriend: (key) => key === "friend",
  ...extra,
});
const late = 1_000 + PENDING_OPEN_WAIT_MS;

it.each<[string, NavigationRequest, Partial<OpenContext>, unknown]>([
  ["dms", { kind: "dms", at: 1_000 }, {}, { show: "dms", drop: true }],
  ["known friend", { kind: "dm", at: 1_000, friendPublicKey: "friend" }, {}, { show: "dm", friendPublicKey: "friend", drop: true }],
  ["unknown friend waits", { kind: "dm", at: 1_000, friendPublicKey: "x" }, {}, { show: "nothing", drop: false, waitUntil: late }],
  ["unknown friend after 8 s", { kind: "dm", at: 1_000, friendPublicKey: "x" }, { now: late }, { show: "dms", drop: true }],
  ["joined server", { kind: "server", at: 0, serverUrl: T }, {}, { show: "server", serverUrl: T, drop: true }],
  ["unknown server", { kind: "server", at: 0, serverUrl: "https://x" }, {}, { show: "nothing", drop: true }],
  ["channel of a server not joined", { kind: "channel", at: 0, serverUrl: "https://x", channelId: "c1" }, {}, { show: "nothing", drop: true }],
  ["channel of another joined server", { kind: "channel", at: 0, serverUrl: T, channelId: "c1" }, {}, { show: "server", serverUrl: T, drop: false }],
  [
    "listed channel with a message",
    { kind: "channel", at: 0, serverUrl: S, channelId: "c1", messageId: 42 },
    {},
    { show: "channel", serverUrl: S, channelId: "c1", messageId: 42, drop: true },
  ],
  ["unlisted channel waits", { kind: "channel", at: 1_000, serverUrl: S, channelId: "c9" }, {}, { show: "nothing", drop: false, waitUntil: late }],
  ["unlisted channel after 8 s", { kind: "channel", at: 1_000, serverUrl: S, channelId: "c9" }, { now: late }, { show: "server", serverUrl: S, drop: true }],
])("%s", (_name, request, extra, expected) => {
  expect(resolvePendingOpen(request, context(extra))).toEqual(expected);
});

it("switches servers first, then selects the channel with its jump", () => {
  const request: NavigationRequest = { kind: "channel", at: 0, serverUrl: T, channelId: "c5", messageId: 7 };
  expect(resolvePendingOpen(request, context())).toMatchObject({ show: "server", serverUrl: T, drop: false });
  const after = context({ activeServerUrl: T, isChannelListed: (server, id) => server === T && id === "c5" });
  expect(resolvePendingOpen(request, after)).toEqual({ show: "channel", serverUrl: T, channelId: "c5", messageId: 7, drop: true });
});
