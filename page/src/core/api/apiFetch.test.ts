// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startCommunityServer, type CommunityServer } from "../../../../testing/community-server/server.mjs";
import { configureApiClient } from "./config";
import { apiFetch, apiFetchRaw } from "./apiFetch";
import { authenticateServer, ensureSessionToken, sharedSignIn } from "./signIn";
import { ApiStepError } from "./stepError";
import { createTestIdentity, testConfig, type TestConfig } from "./testing/nodeIdentity";

let server: CommunityServer;
let config: TestConfig;
const CHALLENGE = "POST /auth/challenge";
const VERIFY = "POST /auth/verify";

beforeAll(async () => {
  server = await startCommunityServer();
  server.router.add("POST", "/echo", async ({ req }) => [
    200,
    { contentType: req.headers["content-type"] ?? null, authorization: req.headers.authorization ?? null },
  ]);
});
afterAll(() => server.close());

beforeEach(() => {
  server.clearFaults();
  server.resetCounts();
  config = testConfig();
  configureApiClient(config);
});

const profilePath = () => `/users/${config.publicKey}`;

describe("sign-in", () => {
  it("signs the challenge as received and stores the token", async () => {
    const token = await authenticateServer(server.url);
    expect(config.tokens.get(server.url)).toBe(token);
    expect(config.signed).toHaveLength(1);
    expect(config.signed[0]).toMatch(/^lumetta-sign-in:/);
    expect(server.tokenOwner(token)).toBe(config.publicKey);
  });

  it("refuses a signature made with another key", async () => {
    const stranger = createTestIdentity();
    configureApiClient({ ...config, signChallenge: async (c) => stranger.sign(c) });
    const error = await authenticateServer(server.url).catch((e) => e);
    expect(error).toBeInstanceOf(ApiStepError);
    expect(error).toMatchObject({ status: 401, step: "verify", message: "verify failed with status 401" });
    expect(config.tokens.size).toBe(0);
  });

  it("does not accept one challenge twice", async () => {
    let captured = "";
    configureApiClient({
      ...config,
      signChallenge: async (c) => {
        captured = await config.signChallenge(c);
        return captured;
      },
    });
    await authenticateServer(server.url);
    const replay = await fetch(server.url + "/auth/verify", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ publicKey: config.publicKey, signature: captured }),
    });
    expect(replay.status).toBe(401);
  });

  it("refuses a challenge answered after it expired", async () => {
    let clock = 1_000_000;
    const slow = await startCommunityServer({ now: () => clock, challengeTtlMs: 60_000 });
    try {
      configureApiClient({
        ...config,
        signChallenge: async (c) => {
          clock += 60_001;
          return config.signChallenge(c);
        },
      });
      await expect(authenticateServer(slow.url)).rejects.toMatchObject({ status: 401, step: "verify" });
    } finally {
      await slow.close();
    }
  });

  it.each([
    ["a missing challenge", CHALLENGE, { nonce: "x" }, "challenge"],
    ["a numeric challenge", CHALLENGE, { challenge: 5 }, "challenge"],
    ["an empty token", VERIFY, { token: "" }, "verify"],
    ["a token that is not text", VERIFY, { token: 7 }, "verify"],
  ])("turns %s into status 502", async (_name, route, body, step) => {
    server.force(route, { status: 200, body, times: 1 });
    await expect(authenticateServer(server.url)).rejects.toMatchObject({ status: 502, step });
  });

  it("reports the refused step and status", async () => {
    server.force(CHALLENGE, { status: 429, times: 1 });
    await expect(authenticateServer(server.url)).rejects.toMatchObject({ status: 429, step: "challenge" });
  });

  it("fails every call without a configuration", async () => {
    configureApiClient(null);
    const text = "api-client not configured — call configureClient first";
    await expect(authenticateServer(server.url)).rejects.toThrow(text);
    await expect(apiFetchRaw(server.url, "/users/x")).rejects.toThrow(text);
  });

  it("shares one first login among concurrent callers", async () => {
    const tokens = await Promise.all([1, 2, 3, 4].map(() => ensureSessionToken(server.url)));
    expect(new Set(tokens).size).toBe(1);
    expect(server.requests(CHALLENGE)).toBe(1);
    expect(await ensureSessionToken(server.url)).toBe(tokens[0]);
    expect(server.requests(CHALLENGE)).toBe(1);
  });
});

describe("authenticated requests", () => {
  it("signs in on demand and sends the bearer token", async () => {
    const response = await apiFetchRaw(server.url, profilePath());
    expect(response.status).toBe(200);
    expect(server.requests(CHALLENGE)).toBe(1);
    expect(server.requests(`GET ${profilePath()}`)).toBe(1);
  });

  it("renews a revoked token with one sign-in for any number of concurrent 401s", async () => {
    await authenticateServer(server.url);
    server.revokeTokens();
    server.resetCounts();
    const answers = await Promise.all(Array.from({ length: 12 }, () => apiFetchRaw(server.url, profilePath())));
    expect(answers.map((r) => r.status)).toEqual(Array(12).fill(200));
    expect(server.requests(CHALLENGE)).toBe(1);
    expect(server.requests(VERIFY)).toBe(1);
    expect(server.requests(`GET ${profilePath()}`)).toBe(24);
  });

  it("returns a second 401 to the caller without a third send", async () => {
    await authenticateServer(server.url);
    server.resetCounts();
    server.force(`GET ${profilePath()}`, { status: 401 });
    const response = await apiFetchRaw(server.url, profilePath());
    expect(response.status).toBe(401);
    expect(server.requests(`GET ${profilePath()}`)).toBe(2);
    expect(server.requests(CHALLENGE)).toBe(1);
  });

  it("passes other statuses through unjudged", async () => {
    await authenticateServer(server.url);
    server.force(`GET ${profilePath()}`, { status: 500, times: 1 });
    expect((await apiFetchRaw(server.url, profilePath())).status).toBe(500);
    expect(server.requests(CHALLENGE)).toBe(1);
  });

  it("ends the session once when the server refuses the renewal with 404", async () => {
    await authenticateServer(server.url);
    server.revokeTokens();
    server.force(VERIFY, { status: 404 });
    const results = await Promise.allSettled([
      apiFetchRaw(server.url, profilePath()),
      apiFetchRaw(server.url, profilePath()),
    ]);
    for (const result of results) {
      expect(result.status).toBe("rejected");
      expect((result as PromiseRejectedResult).reason).toMatchObject({ status: 404, step: "verify" });
    }
    expect(config.expired).toEqual([server.url]);
    expect(config.tokens.has(server.url)).toBe(false);
  });

  it("drops a token only while it is still the refused one", async () => {
    await authenticateServer(server.url);
    server.revokeTokens();
    server.force(VERIFY, { status: 401, times: 1, delayMs: 100 });
    const request = apiFetchRaw(server.url, profilePath());
    // Meanwhile another sign-in of this identity stored a good token.
    await new Promise((resolve) => setTimeout(resolve, 30));
    const stored = server.issueToken(config.publicKey);
    config.tokens.set(server.url, stored);
    await expect(request).rejects.toMatchObject({ status: 401, step: "verify" });
    expect(config.expired).toEqual([]);
    expect(config.tokens.get(server.url)).toBe(stored);
  });

  it("shares one sign-in between a renewal, a first login and a refused socket", async () => {
    await authenticateServer(server.url);
    server.revokeTokens();
    server.resetCounts();
    server.force(CHALLENGE, { delayMs: 100, times: 1 });
    const renewal = apiFetchRaw(server.url, profilePath());
    await new Promise((resolve) => setTimeout(resolve, 30));
    config.tokens.delete(server.url);
    const [first, socket] = [ensureSessionToken(server.url), sharedSignIn(server.url).login];
    const [answer, token, socketToken] = await Promise.all([renewal, first, socket]);
    expect(answer.status).toBe(200);
    expect(token).toBe(socketToken);
    expect(server.requests(CHALLENGE)).toBe(1);
    expect(server.requests(VERIFY)).toBe(1);
  });

  it("keeps the session when the renewal fails for another reason", async () => {
    await authenticateServer(server.url);
    server.revokeTokens();
    server.force(CHALLENGE, { status: 503, times: 1 });
    await expect(apiFetchRaw(server.url, profilePath())).rejects.toMatchObject({ status: 503 });
    expect(config.expired).toEqual([]);
  });

  it.each([
    ["a JSON body", { body: "{}" }, "application/json"],
    ["the caller's content type", { body: "x", headers: { "content-type": "text/plain" } }, "text/plain"],
  ])("sends %s with the right content type", async (_name, init, expected) => {
    const answer = await (await apiFetch(server.url, "/echo", { method: "POST", ...init })).json();
    expect((answer as { contentType: string }).contentType).toBe(expected);
  });

  it("sends multipart bodies without the JSON content type", async () => {
    const form = new FormData();
    form.set("file", new Blob(["abc"]), "a.txt");
    const answer = (await (await apiFetch(server.url, "/echo", { method: "POST", body: form })).json()) as {
      contentType: string;
    };
    expect(answer.contentType).toMatch(/^multipart\/form-data; boundary=/);
  });

  it("always replaces the caller's Authorization header", async () => {
    const answer = (await (
      await apiFetch(server.url, "/echo", { method: "POST", body: "{}", headers: { Authorization: "Bearer mine" } })
    ).json()) as { authorization: string };
    expect(answer.authorization).toBe(`Bearer ${config.tokens.get(server.url)}`);
  });

  it("makes avatar paths absolute when the body is read as JSON", async () => {
    const profile = (await (await apiFetch(server.url, profilePath())).json()) as { pfp: string };
    expect(profile.pfp).toMatch(new RegExp(`^${server.url}/avatars/[a-f0-9]{64}\\.webp$`));
  });
});
