// Test support: the message view inside the identity and user-interaction contexts, with the
// API client configured and the server's answers played by a fetch stand-in.
import { render } from "@testing-library/react";
import { vi } from "vitest";
import type { ReactNode } from "react";
import { configureApiClient } from "../../../core/api";
import { IdentityContext, type IdentityContextValue } from "../../../identity";
import { UserInteractionProvider } from "../../../core/UserInteractionProvider";
import { identityContextValue } from "../../../identity/testing/identityContext";
import { ME, SERVER } from "./fixtures";

export interface Recorded {
  method: string;
  path: string;
  body: unknown;
}

/** Answers requests to the server by path; everything asked is recorded. */
export function serveApi(answer: (method: string, path: string, body: unknown) => unknown | Response) {
  const calls: Recorded[] = [];
  configureApiClient({
    publicKey: ME,
    signChallenge: async () => "sig",
    getSessionToken: () => "token",
    setSessionToken: () => {},
    onSessionExpired: () => {},
  });
  vi.spyOn(globalThis, "fetch").mockImplementation(async (input, init) => {
    const url = String(input);
    const path = url.startsWith(SERVER) ? url.slice(SERVER.length) : url;
    const method = init?.method ?? "GET";
    const body = typeof init?.body === "string" ? JSON.parse(init.body) : undefined;
    calls.push({ method, path, body });
    const result = answer(method, path, body);
    if (result instanceof Response) return result;
    return new Response(JSON.stringify(result ?? {}), { status: 200, headers: { "content-type": "application/json" } });
  });
  return calls;
}

export function identityValue(overrides: Partial<IdentityContextValue> = {}): IdentityContextValue {
  const identity = { publicKey: ME, username: "me", servers: [], sessionTokens: {}, favGifs: [] };
  return identityContextValue(identity, { addFavGif: vi.fn(), removeFavGif: vi.fn(), ...overrides });
}

export function renderInApp(node: ReactNode, identity = identityValue()) {
  return render(
    <IdentityContext.Provider value={identity}>
      <UserInteractionProvider>{node}</UserInteractionProvider>
    </IdentityContext.Provider>,
  );
}
