import { act, cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { IdentityContext, type IdentityContextValue } from "../../identity";
import type { ServerEntry } from "../../identity";
import { LogBrowser, NO_ACCESS_TEXT } from "../LogBrowser";
import { formatByteSize, logQuery } from "./logBrowserApi";
import { mergeLogPages } from "./AllView";
import { installFakeApi, type FakeApi } from "./testing/fakeApi";

const A = "https://a.example";
const B = "https://b.example";
let api: FakeApi;

beforeEach(() => {
  api = installFakeApi();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function show(servers: ServerEntry[]) {
  const value = { identity: { publicKey: "me" }, servers } as unknown as IdentityContextValue;
  return render(
    <IdentityContext.Provider value={value}>
      <LogBrowser />
    </IdentityContext.Provider>,
  );
}

const server = (url: string, name: string): ServerEntry => ({ id: name, name, url });
const entry = (id: string, timestamp: string) => ({ id, timestamp, activityName: "kick", actor: { username: "ann", publicKey: "k" }, target: { username: "bob", publicKey: "b" } });
const message = (id: number, timestamp: string) => ({ id, channelId: "c1", senderId: "senderkey123", content: `hello ${id}`, timestamp });
const file = (id: number, createdAt: string) => ({ id, url: "/uploads/media/x.txt", mimeType: "text/plain", sizeBytes: 1536, uploaderKey: "uploaderkey1", createdAt });

function answerEmptyLogs() {
  for (const path of ["history", "messages", "media", "channels", "users"]) api.on(`GET /log-browser/${path}`, { body: [] });
}

describe("formatByteSize and queries", () => {
  test.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1048575, "1024.0 KB"],
    [1048576, "1.0 MB"],
    [5 * 1048576 + 104858, "5.1 MB"],
  ])("%d bytes is %s", (bytes, text) => expect(formatByteSize(bytes)).toBe(text));

  test("only set values reach the query", () => {
    expect(logQuery({ actorPublicKey: "", filter: "" })).toBe("");
    expect(logQuery({ channelId: "c1", senderId: "", filter: "a = 'b'" }, { before: "2026-01-01T00:00:00Z", beforeId: "m7" })).toBe(
      "?channelId=c1&filter=a+%3D+%27b%27&before=2026-01-01T00%3A00%3A00Z&beforeId=m7",
    );
  });

  test("the merge keeps history, then messages, then files among equal times", () => {
    const same = "2026-01-02T00:00:00.000Z";
    const merged = mergeLogPages(
      { kind: "rows", rows: [entry("e1", "2026-01-01T00:00:00.000Z")] },
      { kind: "rows", rows: [message(1, same)] },
      { kind: "rows", rows: [file(1, same), file(2, "2026-01-03T00:00:00.000Z")] },
    );
    expect(merged.kind === "rows" && merged.rows.map((r) => r.key)).toEqual(["f2", "m1", "f1", "he1"]);
    expect(mergeLogPages({ kind: "invalid", error: "bad" }, { kind: "forbidden" }, { kind: "rows", rows: [] })).toEqual({ kind: "forbidden" });
  });
});

describe("LogBrowser", () => {
  test("an owner of one server and a plain member of another sees one server button", async () => {
    api.on("GET /me/permissions", { body: { role: "owner", permissions: [] } }, A);
    api.on("GET /me/permissions", { body: { role: "member", permissions: ["kick_members"] } }, B);
    answerEmptyLogs();
    show([server(A, "Alpha"), server(B, "Beta")]);
    expect(await screen.findByRole("button", { name: "Alpha" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Beta" })).toBeNull();
    expect(screen.getByText("Lumetta — Log Browser")).toBeTruthy();
    expect(await screen.findByText("Nothing to show.")).toBeTruthy();
  });

  test.each([
    [[], "No servers added yet.", "Nothing to browse."],
    [[server(B, "Beta")], NO_ACCESS_TEXT, "Pick a server."],
  ])("without an accessible server it says why", async (servers, header, body) => {
    api.on("GET /me/permissions", { status: 403, body: { error: "no" } });
    show(servers);
    expect(await screen.findByText(header)).toBeTruthy();
    expect(screen.getByText(body)).toBeTruthy();
  });

  test("switching servers clears channel, user and filter", async () => {
    api.on("GET /me/permissions", { body: { role: "member", permissions: ["access_log_browser"] } });
    answerEmptyLogs();
    api.on("GET /log-browser/channels", { body: [{ id: "c1", name: "general", type: "text" }, { id: "c2", name: "old", type: "voice", deletedAt: "2026-01-01" }] });
    api.on("GET /log-browser/users", { body: [{ publicKey: "abcdefghijklmnopq", username: "ann", status: "online" }] });
    const user = userEvent.setup();
    show([server(A, "Alpha"), server(B, "Beta")]);
    await user.click(await screen.findByRole("button", { name: "Channel" }));
    expect(screen.getByText("🔊 old (deleted) — c2")).toBeTruthy();
    await user.click(screen.getByText("# general — c1"));
    await user.click(screen.getByRole("button", { name: "User" }));
    await user.click(screen.getByText("ann (online) — abcdefghijkl…"));
    await user.type(screen.getByLabelText("Filter"), "x");
    expect(screen.getByRole("button", { name: "Clear" })).toBeTruthy();
    expect(api.sent.some((r) => r.path.startsWith("/log-browser/messages?channelId=c1&senderId=abcdefghijklmnopq&filter=x"))).toBe(true);

    await user.click(screen.getByRole("button", { name: "Beta" }));
    expect(screen.queryByRole("button", { name: "Clear" })).toBeNull();
    expect((screen.getByLabelText("Filter") as HTMLInputElement).value).toBe("");
    expect(within(screen.getByRole("button", { name: "Channel" })).getByText("All channels")).toBeTruthy();
  });

  test("an unparsable filter shows the server's error in every view and no Load more", async () => {
    api.on("GET /me/permissions", { body: { role: "owner", permissions: [] } });
    answerEmptyLogs();
    const full = Array.from({ length: 50 }, (_, i) => message(i + 1, new Date(Date.UTC(2026, 0, 1, 0, 0, 60 - i)).toISOString()));
    api.on("GET /log-browser/messages", { body: full });
    const user = userEvent.setup();
    show([server(A, "Alpha")]);
    await user.click(await screen.findByRole("button", { name: "Messages" }));
    expect(await screen.findByText("Load more")).toBeTruthy();
    for (const path of ["history", "messages", "media"]) api.on(`GET /log-browser/${path}`, { status: 400, body: { error: "Could not read the filter" } });
    await user.type(screen.getByLabelText("Filter"), "?");
    expect(await screen.findByText("Could not read the filter")).toBeTruthy();
    expect(screen.queryByText("Load more")).toBeNull();
    for (const view of ["All", "Timeline", "Files"]) {
      await user.click(screen.getByRole("button", { name: view }));
      expect(await screen.findByText("Could not read the filter")).toBeTruthy();
    }
  });

  test("Load more asks with the last row's time and id and appends; a short page ends paging", async () => {
    api.on("GET /me/permissions", { body: { role: "owner", permissions: [] } });
    answerEmptyLogs();
    const first = Array.from({ length: 50 }, (_, i) => entry(`e${i}`, new Date(Date.UTC(2026, 0, 2, 0, 0, 59 - i)).toISOString()));
    const last = first[49].timestamp;
    api.on("GET /log-browser/history", (request) => ({ body: request.path.includes("before=") ? [entry("older", "2026-01-01T00:00:00.000Z")] : first }));
    const user = userEvent.setup();
    show([server(A, "Alpha")]);
    await user.click(await screen.findByRole("button", { name: "Timeline" }));
    await user.click(await screen.findByText("Load more"));
    expect(await screen.findAllByText("ann kicked bob")).toHaveLength(51);
    expect(api.calls("GET /log-browser/history").at(-1)!.path).toBe(`/log-browser/history?before=${encodeURIComponent(last)}&beforeId=e49`);
    expect(screen.queryByText("Load more")).toBeNull();
  });

  test("a refused view shows the permission text; files show size and uploader", async () => {
    api.on("GET /me/permissions", { body: { role: "owner", permissions: [] } });
    answerEmptyLogs();
    api.on("GET /log-browser/media", { body: [file(1, "2026-01-01T00:00:00.000Z")] });
    api.on("GET /log-browser/history", { status: 403, body: { error: "no" } });
    const user = userEvent.setup();
    show([server(A, "Alpha")]);
    expect(await screen.findByText("You need the Access Log Browser permission on this server to see this.")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Files" }));
    expect(await screen.findByText("1.5 KB · uploader…")).toBeTruthy();
    expect(screen.getByText("text")).toBeTruthy();
    expect(screen.getByText("x.txt")).toBeTruthy();
    await act(async () => {});
  });
});
