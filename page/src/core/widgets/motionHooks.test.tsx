import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAppStore } from "../store/appStore";
import { transitionStyle, useMotion, useTransitionPhase } from "./motionHooks";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  useAppStore.getState().setMotionPreference("smooth");
});

describe("useTransitionPhase", () => {
  it("enters after two frames and exits after its duration", () => {
    const { result, rerender } = renderHook(({ open }) => useTransitionPhase(open, 100), { initialProps: { open: false } });
    expect(result.current).toEqual({ shouldRender: false, phase: "exited" });
    rerender({ open: true });
    expect(result.current).toEqual({ shouldRender: true, phase: "entering" });
    act(() => vi.advanceTimersToNextFrame());
    expect(result.current.phase).toBe("entering");
    act(() => vi.advanceTimersToNextFrame());
    expect(result.current.phase).toBe("entered");
    rerender({ open: false });
    expect(result.current).toEqual({ shouldRender: true, phase: "exiting" });
    act(() => vi.advanceTimersByTime(99));
    expect(result.current.phase).toBe("exiting");
    act(() => vi.advanceTimersByTime(1));
    expect(result.current).toEqual({ shouldRender: false, phase: "exited" });
  });

  it("reopening while exiting enters again", () => {
    const { result, rerender } = renderHook(({ open }) => useTransitionPhase(open, 100), { initialProps: { open: true } });
    rerender({ open: false });
    rerender({ open: true });
    act(() => vi.advanceTimersByTime(200));
    expect(result.current.phase).toBe("entered");
  });
});

describe("transitionStyle", () => {
  it.each([
    ["entering", "top", { opacity: 0, transform: "translateY(-6px) scale(0.96)", pointerEvents: "none" }],
    ["exiting", "bottom", { opacity: 0, transform: "translateY(6px) scale(0.96)", pointerEvents: "none" }],
    ["entered", "top", { opacity: 1, transform: "translateY(0px) scale(1)" }],
  ] as const)("%s from %s", (phase, origin, expected) => {
    const style = transitionStyle(phase, 140, "in", "out", origin);
    expect(style).toMatchObject(expected);
    expect(style.transition).toBe(phase === "exiting" ? "opacity 140ms out, transform 140ms out" : "opacity 140ms in, transform 140ms in");
  });
});

describe("useMotion", () => {
  it("follows the stored preference", () => {
    const { result } = renderHook(() => useMotion());
    expect(result.current.isSnappy).toBe(false);
    expect(result.current.duration(140)).toBe(140);
    expect(result.current.hoverScaleStyle().transition).toBe(
      "transform 150ms cubic-bezier(0.16, 1, 0.3, 1), border-radius 150ms cubic-bezier(0.16, 1, 0.3, 1)",
    );
    act(() => result.current.setPreference("snappy"));
    expect(result.current.preference).toBe("snappy");
    expect(result.current.duration(140)).toBe(0);
    expect(result.current.hoverScaleStyle(80).transition).toBe("none");
  });
});
