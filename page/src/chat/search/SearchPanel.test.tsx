import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { configureApiClient } from "../../core/api";
import { SERVER } from "../messages/testing/fixtures";
import { serveApi } from "../messages/testing/viewHarness";
import { SearchPanel } from "./SearchPanel";

const members = [{ publicKey: "k".repeat(43), username: "bob", nickname: "Bobby Tables" }];
const channels = [{ id: "7", name: "general", type: "text" as const, position: 0 }];

beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] }));
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  configureApiClient(null);
});

const input = () => screen.getByRole("textbox", { name: "Search messages" }) as HTMLInputElement;
const type = (value: string) => fireEvent.change(input(), { target: { value, selectionStart: value.length } });
const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(300)));
// Lets the answer's promise chain run to the end.
const flush = () =>
  act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });

function show(onOpenResult = vi.fn(), onClose = vi.fn()) {
  render(<SearchPanel serverUrl={SERVER} members={members} channels={channels} onClose={onClose} onOpenResult={onOpenResult} />);
  return { onOpenResult, onClose };
}

describe("SearchPanel", () => {
  test("a blank query shows the examples", () => {
    serveApi(() => ({}));
    show();
    expect(screen.getByText("Words must all appear. Narrow it down with:")).toBeTruthy();
    expect(screen.getByText("from:Bobby")).toBeTruthy();
  });

  test("searches 300 ms after typing and shows the hits", async () => {
    const calls = serveApi(() => ({ results: [{ id: 5, channelId: "7", channelName: "general", senderName: "bob", content: "hello world" }], highlight: ["world"] }));
    const { onOpenResult } = show();
    type("world");
    await act(async () => void (await vi.advanceTimersByTimeAsync(299)));
    expect(calls).toHaveLength(0);
    await settle();
    expect(calls[0]!.path).toMatch(/^\/search\?q=world&tz=-?\d+&limit=25$/);
    await flush();
    const row = screen.getByTestId("search-result");
    expect(row.querySelector("mark")!.textContent).toBe("world");
    fireEvent.click(row);
    expect(onOpenResult).toHaveBeenCalledWith(expect.objectContaining({ id: 5, channelId: "7" }));
  });

  test("an answer arriving after a newer query is ignored", async () => {
    const answers: ((r: Response) => void)[] = [];
    serveApi(() => new Response("{}"));
    vi.mocked(globalThis.fetch).mockImplementation(() => new Promise<Response>((resolve) => answers.push(resolve)));
    show();
    type("first");
    await settle();
    type("second");
    await settle();
    const reply = (id: number) => new Response(JSON.stringify({ results: [{ id, channelId: "7", content: `hit ${id}` }] }), { status: 200 });
    await act(async () => answers[1]!(reply(2)));
    await act(async () => answers[0]!(reply(1)));
    const rows = screen.getAllByTestId("search-result");
    expect(rows.map((r) => r.textContent)).toEqual([expect.stringContaining("hit 2")]);
  });

  test.each([
    [404, "This server is running a version without search. Ask whoever runs it to update the server."],
    [429, "That was a lot of searching. Wait a moment and try again."],
    [500, "The search failed. Check your connection and try again."],
    [200, "No messages found."],
  ])("status %i shows its line", async (status, text) => {
    serveApi(() => new Response(JSON.stringify({ results: [] }), { status }));
    show();
    type("x");
    await settle();
    await flush();
    expect(screen.getByText(text)).toBeTruthy();
  });

  test("typing from: suggests members; Tab inserts a quoted name and a blank", async () => {
    serveApi(() => ({ results: [] }));
    show();
    type("from:");
    expect(screen.getByRole("option", { name: "Bobby Tables" })).toBeTruthy();
    expect(screen.getByText("Tab to accept, Enter to search now")).toBeTruthy();
    fireEvent.keyDown(input(), { key: "Tab" });
    expect(input().value).toBe('from:"Bobby Tables" ');
  });

  test("Escape closes the panel", () => {
    serveApi(() => ({}));
    const { onClose } = show();
    fireEvent.keyDown(input(), { key: "Escape" });
    expect(onClose).toHaveBeenCalled();
  });
});
