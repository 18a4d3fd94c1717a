// @vitest-environment node
// What the page relies on from the local community server beyond sign-in: CORS and bearer checks.
import { expect, it } from "vitest";
import { createTestIdentity } from "./testing/nodeIdentity";
import { startRouteServer } from "./testing/routeServer";

const { server } = await startRouteServer();

it.each([
  ["lumetta://localhost", true],
  ["http://127.0.0.1:5173", true],
  ["http://localhost:4000", true],
  ["https://evil.example", false],
  ["http://127.0.0.1.evil.example", false],
])("answers the preflight of %s: allowed %s", async (origin, allowed) => {
  const response = await fetch(server.url + "/users/x", {
    method: "OPTIONS",
    headers: { Origin: origin, "Access-Control-Request-Method": "GET", "Access-Control-Request-Headers": "authorization" },
  });
  expect(response.status).toBe(204);
  expect(response.headers.get("access-control-allow-origin")).toBe(allowed ? origin : null);
  if (allowed) expect(response.headers.get("access-control-allow-headers")).toMatch(/Authorization/);
});

it("refuses paths outside sign-in without a valid bearer token", async () => {
  const key = createTestIdentity().publicKey;
  server.setUser(key, { username: "x" });
  expect((await fetch(`${server.url}/users/${key}`)).status).toBe(401);
  const bad = await fetch(`${server.url}/users/${key}`, { headers: { Authorization: "Bearer nope" } });
  expect(bad.status).toBe(401);
  expect(await bad.json()).toEqual({ error: "Unauthorized" });
  const token = server.issueToken(key);
  expect((await fetch(`${server.url}/users/${key}`, { headers: { Authorization: `Bearer ${token}` } })).status).toBe(200);
});

it.each([
  [{ publicKey: "short" }, 400],
  [{}, 400],
])("refuses a challenge for a malformed key %j", async (body, status) => {
  const response = await fetch(server.url + "/auth/challenge", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  expect(response.status).toBe(status);
});

it("refuses a socket without a valid token before it opens", async () => {
  const { WebSocket } = await import("ws");
  const socket = new WebSocket(server.url.replace("http", "ws") + "/ws?token=nope");
  const status = await new Promise((resolve) => socket.on("unexpected-response", (_req, res) => resolve(res.statusCode)));
  expect(status).toBe(401);
});

it("uses up only the challenge a verify answered, so two sign-ins of one key both succeed", async () => {
  const identity = createTestIdentity();
  const post = (path: string, body: unknown) =>
    fetch(server.url + path, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) });
  const challenge = async () => ((await (await post("/auth/challenge", { publicKey: identity.publicKey })).json()) as { challenge: string }).challenge;
  const first = await challenge();
  const second = await challenge();
  const verify = (text: string) => post("/auth/verify", { publicKey: identity.publicKey, signature: identity.sign(text) });

  // A wrong signature spends nothing.
  expect((await post("/auth/verify", { publicKey: identity.publicKey, signature: identity.sign("something else") })).status).toBe(401);
  expect((await verify(second)).status).toBe(200);
  expect((await verify(first)).status).toBe(200);
  // Each answered once only.
  expect((await verify(first)).status).toBe(401);
});
