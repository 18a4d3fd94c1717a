// Test support for the administration screens: the real API client with a session token per
// server, over a fetch stub that answers by "METHOD path" (query included when a route names it).
import { vi } from "vitest";
import { configureApiClient } from "../../../core/api";

export type Answer = { status?: number; body?: unknown } | "network" | ((request: SentRequest) => Answer | Promise<Answer>);

export interface SentRequest {
  method: string;
  server: string;
  path: string;
  body: unknown;
}

export interface FakeApi {
  /** Answers `METHOD /path` (or `METHOD /path?query` for an exact query) on any server, or on one. */
  on(route: string, answer: Answer, server?: string): void;
  /** Answers the next call only, ahead of the standing answer. */
  once(route: string, answer: Answer, server?: string): void;
  sent: SentRequest[];
  calls(route: string): SentRequest[];
}

export function installFakeApi(): FakeApi {
  const standing = new Map<string, Answer>();
  const queued = new Map<string, Answer[]>();
  const sent: SentRequest[] = [];
  configureApiClient({
    publicKey: "me",
    signChallenge: async () => "sig",
    getSessionToken: () => "token",
    setSessionToken: () => {},
    onSessionExpired: () => {},
  });
  const pick = (keys: string[]): Answer | undefined => {
    for (const key of keys) {
      const list = queued.get(key);
      if (list?.length) return list.shift();
    }
    for (const key of keys) if (standing.has(key)) return standing.get(key);
    return undefined;
  };
  vi.stubGlobal(
    "fetch",
    vi.fn(async (input: string, init: RequestInit = {}) => {
      const url = new URL(input);
      const server = url.origin;
      const method = (init.method ?? "GET").toUpperCase();
      let body: unknown = init.body;
      if (typeof init.body === "string") {
        try {
          body = JSON.parse(init.body);
        } catch {
          body = init.body;
        }
      }
      const request = { method, server, path: url.pathname + url.search, body };
      sent.push(request);
      const full = `${method} ${url.pathname}${url.search}`;
      const bare = `${method} ${url.pathname}`;
      let answer = pick([`${server} ${full}`, `${server} ${bare}`, full, bare]) ?? { status: 404, body: { error: "Not found" } };
      while (typeof answer === "function") answer = await answer(request);
      if (answer === "network") throw new TypeError("Failed to fetch");
      const status = answer.status ?? 200;
      return new Response(answer.body === undefined ? null : JSON.stringify(answer.body), {
        status,
        headers: { "Content-Type": "application/json" },
      });
    }),
  );
  const keyOf = (route: string, server?: string) => (server ? `${new URL(server).origin} ${route}` : route);
  return {
    on: (route, answer, server) => void standing.set(keyOf(route, server), answer),
    once(route, answer, server) {
      const key = keyOf(route, server);
      queued.set(key, [...(queued.get(key) ?? []), answer]);
    },
    sent,
    calls: (route) => sent.filter((r) => `${r.method} ${r.path}` === route || `${r.method} ${r.path.split("?")[0]}` === route),
  };
}
