// Test support: a fetch stand-in that answers by "METHOD /path" and counts the requests, and
// an API client configuration that already holds a token.
import { vi } from "vitest";
import { configureApiClient } from "../../../core/api";

export type Route = (init: RequestInit | undefined) => { status?: number; body?: unknown } | Promise<{ status?: number; body?: unknown }> | "fail";

export function installFakeServer(baseUrl: string, routes: Record<string, Route>) {
  const counts = new Map<string, number>();
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(String(input));
    const key = `${init?.method ?? "GET"} ${url.origin === baseUrl ? url.pathname : String(input)}`;
    counts.set(key, (counts.get(key) ?? 0) + 1);
    const route = routes[key] ?? routes[`${init?.method ?? "GET"} ${url.pathname}${url.search}`];
    if (!route) return new Response(JSON.stringify({ error: "Not found" }), { status: 404 });
    const answer = await route(init);
    if (answer === "fail") throw new TypeError("Failed to fetch");
    return new Response(answer.body === undefined ? "" : JSON.stringify(answer.body), { status: answer.status ?? 200 });
  });
  vi.stubGlobal("fetch", fetchMock);
  configureApiClient({
    publicKey: "me",
    signChallenge: async () => "sig",
    getSessionToken: () => "token",
    setSessionToken: () => {},
    onSessionExpired: () => {},
  });
  return { fetchMock, count: (key: string) => counts.get(key) ?? 0, counts };
}
