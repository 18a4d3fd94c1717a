import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { currentToast, showToast } from "./toast";
import { ToastView } from "./ToastView";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  act(() => vi.runAllTimers());
  cleanup();
  vi.useRealTimers();
});

describe("showToast", () => {
  it("keeps one toast: the second replaces the first and gets its full duration", () => {
    render(<ToastView />);
    act(() => showToast("Copied"));
    const firstId = currentToast()!.id;
    act(() => vi.advanceTimersByTime(2000));
    act(() => showToast("Saved", 3000));
    expect(currentToast()).toEqual({ id: firstId + 1, text: "Saved" });
    expect(screen.getAllByTestId("toast").map((el) => el.textContent)).toEqual(["Saved"]);
    act(() => vi.advanceTimersByTime(2999));
    expect(screen.getByTestId("toast").textContent).toBe("Saved");
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByTestId("toast")).toBeNull();
    expect(currentToast()).toBeNull();
  });

  it("hides after 3 seconds by default", () => {
    render(<ToastView />);
    act(() => showToast("Hello"));
    act(() => vi.advanceTimersByTime(2999));
    expect(screen.getByTestId("toast")).toBeTruthy();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByTestId("toast")).toBeNull();
  });

  it("draws the pill near the top, centred, above the page and not catching the pointer", () => {
    render(<ToastView />);
    act(() => showToast("Hello"));
    const layer = screen.getByRole("status");
    expect(layer.style.position).toBe("fixed");
    expect(layer.style.zIndex).toBe("1000");
    expect(layer.style.pointerEvents).toBe("none");
    expect(layer.style.justifyContent).toBe("center");
    const pill = screen.getByTestId("toast");
    expect(pill.style.maxWidth).toBe("90%");
    expect(pill.style.fontWeight).toBe("600");
  });

  it("re-creates the pill for a new toast", () => {
    render(<ToastView />);
    act(() => showToast("One"));
    const first = screen.getByTestId("toast");
    act(() => showToast("One"));
    expect(screen.getByTestId("toast")).not.toBe(first);
  });
});
