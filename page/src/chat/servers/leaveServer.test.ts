import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import type { ServerEntry } from "../../identity";
import { leaveServer } from "./leaveServer";
import { installFakeServer } from "./testing/fakeServer";

const S = "https://leave.example";
const entry: ServerEntry = { id: "e1", name: "Leave Me", url: S };

beforeEach(() => {
  useAppStore.getState().setActiveServerUrl(S);
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.unstubAllGlobals());

it("leaves, closes the server and removes the entry", async () => {
  const server = installFakeServer(S, { "POST /leave": () => ({ body: { ok: true } }) });
  const deleteServer = vi.fn();
  expect(await leaveServer(entry, { deleteServer })).toBe(true);
  expect(server.count("POST /leave")).toBe(1);
  expect(useAppStore.getState().activeServerUrl).toBeNull();
  expect(deleteServer).toHaveBeenCalledWith(S);
});

it("keeps the server when it refuses", async () => {
  installFakeServer(S, { "POST /leave": () => ({ status: 400, body: { error: "The owner cannot leave the server" } }) });
  const deleteServer = vi.fn();
  expect(await leaveServer(entry, { deleteServer, confirmUnreachable: async () => true })).toBe(false);
  expect(deleteServer).not.toHaveBeenCalled();
  expect(console.error).toHaveBeenCalledWith("Failed to leave server:", 400);
  expect(useAppStore.getState().activeServerUrl).toBe(S);
});

it.each([
  [true, true],
  [false, false],
])("asks about a server that cannot be reached (answer %s)", async (answer, removed) => {
  installFakeServer(S, { "POST /leave": () => "fail" });
  const deleteServer = vi.fn();
  const confirmUnreachable = vi.fn(async () => answer);
  expect(await leaveServer(entry, { deleteServer, confirmUnreachable })).toBe(removed);
  expect(confirmUnreachable).toHaveBeenCalledWith(entry);
  expect(deleteServer).toHaveBeenCalledTimes(removed ? 1 : 0);
});

it("removes a server the user was kicked from without asking it", async () => {
  const server = installFakeServer(S, {});
  const deleteServer = vi.fn();
  expect(await leaveServer({ ...entry, kicked: true }, { deleteServer })).toBe(true);
  expect(server.count("POST /leave")).toBe(0);
  expect(deleteServer).toHaveBeenCalledWith(S);
});
