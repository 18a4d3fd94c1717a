import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { configureApiClient } from "../../core/api";
import { useAppStore } from "../../core/store/appStore";
import { IdentityContext } from "../../identity";
import { SERVER } from "../messages/testing/fixtures";
import { identityValue, serveApi } from "../messages/testing/viewHarness";
import { EmojiGrid } from "./EmojiGrid";
import { EmojiButton } from "./EmojiPicker";
import { GifPicker } from "./GifPicker";
import { gifColumns, gifPanelPosition } from "./gifs";
import { columnsFor, layoutRows, rowsNearView } from "./gridLayout";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  configureApiClient(null);
});

const flush = () =>
  act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });

describe("grid layout", () => {
  test("columns from the width, a header and rows per section, rows near the view only", () => {
    expect(columnsFor(332)).toBe(8);
    const cells = Array.from({ length: 100 }, (_, i) => i);
    const { rows, sectionTops, height } = layoutRows([{ id: "a", label: "A", cells }, { id: "b", label: "B", cells }], 8);
    expect(rows.filter((r) => r.kind === "cells")).toHaveLength(26);
    expect(sectionTops).toEqual({ a: 0, b: 28 + 13 * 36 });
    expect(height).toBe(2 * (28 + 13 * 36) + 8);
    const near = rowsNearView(rows, 0, 300);
    expect(near.length).toBeLessThan(rows.length);
    expect(near.at(-1)!.top).toBeLessThan(540);
  });
});

describe("EmojiGrid", () => {
  test("Enter picks the first hit; Shift keeps the picker open", () => {
    const onPick = vi.fn();
    render(<EmojiGrid onPick={onPick} />);
    const input = screen.getByPlaceholderText("Search emoji…");
    fireEvent.change(input, { target: { value: "thumbs up" } });
    fireEvent.keyDown(input, { key: "Enter" });
    fireEvent.keyDown(input, { key: "Enter", shiftKey: true });
    expect(onPick.mock.calls).toEqual([
      ["👍", false],
      ["👍", true],
    ]);
  });

  test("Escape clears a query, then calls the escape callback; nothing found says so", () => {
    const onEscape = vi.fn();
    render(<EmojiGrid onPick={() => {}} onEscape={onEscape} />);
    const input = screen.getByPlaceholderText("Search emoji…") as HTMLInputElement;
    fireEvent.change(input, { target: { value: "qqqzzz" } });
    expect(screen.getByText("No emoji found")).toBeTruthy();
    fireEvent.keyDown(input, { key: "Escape" });
    expect(input.value).toBe("");
    expect(onEscape).not.toHaveBeenCalled();
    fireEvent.keyDown(input, { key: "Escape" });
    expect(onEscape).toHaveBeenCalledOnce();
  });

  test("the category bar has the server's category when custom emoji are given", () => {
    render(<EmojiGrid onPick={() => {}} customEmojis={[{ id: "1", name: "cat", url: "/e/1.png" }]} serverUrl={SERVER} />);
    const labels = screen.getAllByRole("button").filter((b) => b.classList.contains("lm-emoji-cat")).map((b) => b.getAttribute("aria-label"));
    expect(labels.slice(0, 3)).toEqual(["Popular", "Server", "Smileys & Emotion"]);
    expect(labels).toHaveLength(11);
  });
});

describe("EmojiPicker", () => {
  test("the server tab counts the custom emoji and inserts :name:", () => {
    useAppStore.getState().setCustomEmojis(SERVER, 1, [{ id: "1", name: "cat", url: "/e/1.png" }]);
    const onSelect = vi.fn();
    render(<EmojiButton onSelect={onSelect} serverUrl={SERVER} />);
    fireEvent.click(screen.getByRole("button", { name: "Emoji" }));
    fireEvent.click(screen.getByRole("tab", { name: "✨ Server (1)" }));
    fireEvent.click(screen.getByRole("button", { name: ":cat:" }));
    expect(onSelect).toHaveBeenCalledWith(":cat:");
    expect(screen.queryByTestId("emoji-picker")).toBeNull();
  });

  test("without a server the server tab is empty", () => {
    render(<EmojiButton onSelect={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: "Emoji" }));
    fireEvent.click(screen.getByRole("tab", { name: "✨ Server" }));
    expect(screen.queryByText("No custom emojis yet")).toBeNull();
  });
});

const gifImage = () => document.querySelector<HTMLImageElement>('[data-testid="gif-picker"] img')!;

describe("GIFs", () => {
  const gif = (id: string, w: number, h: number) => ({ id, gifUrl: `https://g/${id}.gif`, gifWidth: w, gifHeight: h });

  test("each GIF goes to the lower column, the left one on a tie", () => {
    const [left, right] = gifColumns([gif("a", 100, 200), gif("b", 100, 100), gif("c", 100, 50), gif("d", 100, 100)]);
    expect(left.map((g) => g.id)).toEqual(["a"]);
    expect(right.map((g) => g.id)).toEqual(["b", "c", "d"]);
    const [l2, r2] = gifColumns([gif("x", 100, 100), gif("y", 100, 100), gif("z", 100, 100)]);
    expect([l2.map((g) => g.id), r2.map((g) => g.id)]).toEqual([["x", "z"], ["y"]]);
  });

  test("the panel sits above the anchor inside the window", () => {
    expect(gifPanelPosition({ top: 700, left: 500, width: 40 }, 1200)).toEqual({ top: 292, left: 350 });
    expect(gifPanelPosition({ top: 100, left: 1180, width: 20 }, 1200)).toEqual({ top: 8, left: 852 });
    expect(gifPanelPosition({ top: 500, left: 0, width: 20 }, 1200)).toEqual({ top: 92, left: 8 });
  });

  function showPicker(favGifs = [gif("s1", 100, 100)]) {
    const base = identityValue();
    const identity = { ...base, identity: { ...base.identity, favGifs } };
    const onSelect = vi.fn();
    render(
      <IdentityContext.Provider value={identity}>
        <GifPicker serverUrl={SERVER} anchor={{ top: 600, left: 100, width: 40 }} onSelect={onSelect} onClose={() => {}} />
      </IdentityContext.Provider>,
    );
    return { identity, onSelect };
  }

  test("opens on trending page 1; typing searches 400 ms later", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const calls = serveApi((_m, path) => ({ results: [gif(path.includes("search") ? "found" : "trend", 100, 100)], hasMore: true }));
    showPicker();
    await flush();
    expect(calls.map((c) => c.path)).toEqual(["/api/gifs/trending?page=1&per_page=20"]);
    fireEvent.change(screen.getByPlaceholderText("Search KLIPY"), { target: { value: "cat dance" } });
    expect(screen.getByRole("tab", { name: "Search" }).getAttribute("aria-selected")).toBe("true");
    await act(async () => void (await vi.advanceTimersByTimeAsync(400)));
    await flush();
    expect(calls.at(-1)!.path).toBe("/api/gifs/search?q=cat%20dance&page=1&per_page=20");
    expect(gifImage().getAttribute("src")).toBe("https://g/found.gif");
  });

  test("saved GIFs show without loading more pages", async () => {
    const calls = serveApi(() => ({ results: [], hasMore: true }));
    showPicker();
    await flush();
    fireEvent.click(screen.getByRole("tab", { name: "★ Saved" }));
    fireEvent.scroll(screen.getByTestId("gif-scroller"));
    await flush();
    expect(calls).toHaveLength(1);
    expect(gifImage().getAttribute("src")).toBe("https://g/s1.gif");
  });

  test("an empty saved list says how to save one; a star saves a GIF", async () => {
    serveApi(() => ({ results: [gif("t", 100, 100)] }));
    const { identity } = showPicker([]);
    await flush();
    fireEvent.mouseEnter(gifImage().closest("div")!);
    fireEvent.click(screen.getByRole("button", { name: "Add to favourites" }));
    expect(identity.addFavGif).toHaveBeenCalledWith(expect.objectContaining({ id: "t", gifUrl: "https://g/t.gif" }));
    fireEvent.click(screen.getByRole("tab", { name: "★ Saved" }));
    expect(screen.getByText("No saved GIFs yet. Star a GIF to save it here.")).toBeTruthy();
  });
});
