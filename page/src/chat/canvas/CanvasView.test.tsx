import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { CanvasItem } from "./canvasRules";

const api = vi.hoisted(() => ({ load: vi.fn(), add: vi.fn(), change: vi.fn(), remove: vi.fn(), upload: vi.fn() }));
vi.mock("./canvasApi", async (original) => ({ ...(await original<typeof import("./canvasApi")>()), canvasApi: api }));
vi.mock("../../core/realtime", () => ({ useServerSocket: () => {}, useSocketReconnect: () => {} }));

const { CanvasView } = await import("./CanvasView");

const note = (id: string, fields: Partial<CanvasItem> = {}): CanvasItem => ({ id, kind: "text", x: 0, y: 0, w: 220, h: 140, z: 1, text: "hi", updatedAt: 1, ...fields });

async function show(canEdit: boolean, items: CanvasItem[] = [note("a")]) {
  api.load.mockResolvedValue({ ok: true, value: { items, canEdit } });
  render(<CanvasView serverUrl="http://s" channelId="c1" channelName="plans" />);
  await act(async () => {
    await Promise.resolve();
  });
}

beforeEach(() => Object.values(api).forEach((fn) => fn.mockReset()));
afterEach(cleanup);

describe("canvas view", () => {
  test("a view-only member can zoom but gets no toolbar, no handle and no double-click notes", async () => {
    await show(false);
    expect(screen.getByText("View only · scroll to zoom · drag to move")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Note" })).toBeNull();
    const board = screen.getByRole("application", { name: "Canvas plans" });
    fireEvent.pointerDown(screen.getByText("hi"), { button: 0, pointerId: 1 });
    expect(document.querySelector("[data-handle]")).toBeNull();
    fireEvent.doubleClick(board, { clientX: 50, clientY: 50 });
    expect(api.add).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Zoom in" }));
    expect(screen.getByTestId("canvas-scale").textContent).toBe("125%");
  });

  test("an editor selecting a note gets its colours, text size and the handle", async () => {
    api.change.mockResolvedValue({ ok: true, value: { item: null } });
    await show(true);
    expect(screen.getByText("Scroll to zoom · drag to move · double-click to add a note · paste or drop pictures")).toBeTruthy();
    fireEvent.pointerDown(screen.getByText("hi"), { button: 0, pointerId: 1 });
    fireEvent.pointerUp(screen.getByText("hi"), { pointerId: 1 });
    expect(document.querySelector("[data-handle]")).not.toBeNull();
    expect(screen.getByRole("button", { name: "Colour yellow" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "Larger text" }));
    expect(api.change).toHaveBeenCalledWith("http://s", "c1", "a", { fontSize: 28 });
    // A click without a move sends no position.
    expect(api.change).toHaveBeenCalledTimes(1);
  });

  test("an empty board says so in each role, and a failed load offers to try again", async () => {
    await show(true, []);
    expect(screen.getByText("Nothing is pinned yet. Double-click to add a note, or paste or drop a picture.")).toBeTruthy();
    cleanup();
    await show(false, []);
    expect(screen.getByText("Nothing is pinned here yet.")).toBeTruthy();
    cleanup();
    api.load.mockResolvedValueOnce({ ok: false, error: null, unreachable: true });
    render(<CanvasView serverUrl="http://s" channelId="c2" channelName="plans" />);
    await act(async () => {
      await Promise.resolve();
    });
    expect(screen.getByText("The canvas could not be loaded.")).toBeTruthy();
    api.load.mockResolvedValueOnce({ ok: true, value: { items: [], canEdit: false } });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Try again" }));
      await Promise.resolve();
    });
    expect(screen.getByText("Nothing is pinned here yet.")).toBeTruthy();
  });
});
