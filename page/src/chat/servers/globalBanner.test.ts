import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { ServerEntry } from "../../identity";
import { applyGlobalBanner, globalBannerKey, readGlobalBanner, syncGlobalBanner } from "./globalBanner";
import { configureApiClient } from "../../core/api";

const A = "https://a.example";
const B = "https://b.example";
const C = "https://c.example";
const KEY = "me";
const servers: ServerEntry[] = [
  { id: "a", name: "Alpha", url: A },
  { id: "b", name: "Beta", url: B },
  { id: "c", name: "Gamma", url: C },
  { id: "p", name: "Pending", url: "https://p.example", pending: true },
];
const banner = { image: "data:image/webp;base64,AAAA", crop: { x: 0, y: 0, width: 1, height: 0.5 } };

beforeEach(() => {
  localStorage.clear();
  configureApiClient({
    publicKey: KEY,
    signChallenge: async () => "sig",
    getSessionToken: () => "token",
    setSessionToken: () => {},
    onSessionExpired: () => {},
  });
});
afterEach(() => vi.unstubAllGlobals());

function fakeAll(routes: Record<string, () => unknown>) {
  const counts: string[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (input: string, init?: RequestInit) => {
      const url = new URL(input);
      const key = `${init?.method ?? "GET"} ${url.origin}${url.pathname}`;
      counts.push(key);
      const route = routes[key];
      const answer = route ? route() : { status: 404, body: {} };
      if (answer === "fail") throw new TypeError("Failed to fetch");
      const { status = 200, body } = answer as { status?: number; body?: unknown };
      return new Response(JSON.stringify(body ?? {}), { status });
    }),
  );
  return counts;
}

it("puts the banner on every joined server and lists the failures", async () => {
  fakeAll({
    [`PUT ${A}/profile/banner`]: () => ({ body: { global: "https://a.example/banners/1.webp" } }),
    [`PUT ${B}/profile/banner`]: () => ({ status: 404, body: {} }),
    [`PUT ${C}/profile/banner`]: () => "fail",
  });
  const failures = await applyGlobalBanner(KEY, servers, banner);
  expect(failures).toEqual(["Beta: needs an update", "Gamma: unreachable"]);
  expect(readGlobalBanner(KEY)).toEqual({ source: "https://a.example/banners/1.webp", done: [A] });
});

it("answers a single line without a joined server", async () => {
  expect(await applyGlobalBanner(KEY, [servers[3]!], banner)).toEqual(["any server: join one first"]);
});

it("removes the banner everywhere when none is given", async () => {
  const calls = fakeAll({
    [`DELETE ${A}/profile/banner`]: () => ({ body: {} }),
    [`DELETE ${B}/profile/banner`]: () => ({ status: 500, body: { error: "Disk full" } }),
    [`DELETE ${C}/profile/banner`]: () => ({ body: {} }),
  });
  expect(await applyGlobalBanner(KEY, servers, null)).toEqual(["Beta: Disk full"]);
  expect(calls.filter((c) => c.startsWith("DELETE"))).toHaveLength(3);
  expect(readGlobalBanner(KEY)).toEqual({ source: null, done: [A, C] });
});

it("carries the removal to a server not done yet, once", async () => {
  localStorage.setItem(globalBannerKey(KEY), JSON.stringify({ source: null, done: [A] }));
  const calls = fakeAll({ [`DELETE ${B}/profile/banner`]: () => ({ body: {} }) });
  await syncGlobalBanner(KEY, B);
  await syncGlobalBanner(KEY, A);
  expect(calls).toEqual([`DELETE ${B}/profile/banner`]);
  expect(readGlobalBanner(KEY)?.done).toEqual([A, B]);
});

it("does nothing without a record", async () => {
  const calls = fakeAll({});
  await syncGlobalBanner(KEY, B);
  expect(calls).toEqual([]);
});
