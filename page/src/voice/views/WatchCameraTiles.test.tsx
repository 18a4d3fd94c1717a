import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useVoiceRoomState } from "../call/voiceStores";
import { reloadWatchCamerasForTests, WatchCameraTiles } from "./WatchCameraTiles";

const stream = {} as MediaStream;

function View(props: { fullscreen?: boolean }) {
  const stage = useRef<HTMLDivElement>(null);
  return (
    <>
      <div ref={stage} data-testid="stage">
        <WatchCameraTiles stage={stage} fullscreen={props.fullscreen ?? false} part="float" />
      </div>
      <WatchCameraTiles stage={stage} fullscreen={props.fullscreen ?? false} part="row" />
    </>
  );
}

function drag(tile: HTMLElement, to: { x: number; y: number }) {
  fireEvent.pointerDown(tile, { clientX: 0, clientY: 0, pointerId: 1 });
  fireEvent.pointerMove(tile, { clientX: to.x, clientY: to.y, pointerId: 1 });
  fireEvent.pointerUp(tile, { clientX: to.x, clientY: to.y, pointerId: 1 });
}

const names = (testId: string) => within(screen.getByTestId(testId)).queryAllByTestId("watch-camera").map((t) => t.title.split(" — ")[0]);

beforeEach(() => {
  localStorage.clear();
  reloadWatchCamerasForTests();
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(500);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({ left: 0, top: 0, right: 800, bottom: 450, width: 800, height: 450 } as DOMRect);
  for (const name of ["ann", "bob", "cy", "dan"]) useVoiceRoomState.getState().setRemoteCamera(name, stream);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  useVoiceRoomState.getState().setRoom(null);
});

describe("WatchCameraTiles", () => {
  it("docks what fits in the row and counts the rest in its last slot", () => {
    render(<View />);
    expect(names("watch-camera-row")).toEqual(["ann", "bob"]);
    expect(screen.getByText("+2")).toBeTruthy();
    expect(screen.getByTitle("ann — drag onto the video to float")).toBeTruthy();
  });

  it("floats a tile dragged onto the video, moves the column by corner, docks from the bottom edge and with ↓", () => {
    render(<View />);
    drag(screen.getByTitle("ann — drag onto the video to float"), { x: 100, y: 100 });
    expect(names("watch-camera-float")).toEqual(["ann"]);
    expect(JSON.parse(localStorage.getItem("lumetta-watch-cameras")!)).toEqual({ corner: "br", floated: ["ann"] });
    drag(screen.getByTitle("ann — drag to another corner, or to the bottom edge to dock"), { x: 100, y: 100 });
    expect(JSON.parse(localStorage.getItem("lumetta-watch-cameras")!).corner).toBe("tl");
    drag(screen.getByTitle("ann — drag to another corner, or to the bottom edge to dock"), { x: 100, y: 420 });
    expect(names("watch-camera-float")).toEqual([]);
    drag(screen.getByTitle("bob — drag onto the video to float"), { x: 700, y: 100 });
    fireEvent.click(screen.getByRole("button", { name: "Put bob back in the row" }));
    expect(names("watch-camera-float")).toEqual([]);
    expect(names("watch-camera-row")).toEqual(["ann", "bob"]);
  });

  it("a short press is not a drag, and a drop off the video changes nothing", () => {
    render(<View />);
    drag(screen.getByTitle("ann — drag onto the video to float"), { x: 3, y: 3 });
    drag(screen.getByTitle("ann — drag onto the video to float"), { x: 900, y: 900 });
    expect(names("watch-camera-float")).toEqual([]);
  });

  it("floats every camera in fullscreen, as many as fit the height", () => {
    render(<View fullscreen />);
    expect(names("watch-camera-float")).toEqual(["ann", "bob", "cy", "dan"]);
    expect(screen.queryByRole("button", { name: /back in the row/ })).toBeNull();
    expect(within(screen.getByTestId("watch-camera-row")).queryAllByTestId("watch-camera")).toHaveLength(0);
  });
});
