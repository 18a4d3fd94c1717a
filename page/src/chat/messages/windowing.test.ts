import { describe, expect, test } from "vitest";
import { includeInWindow, initialWindow, settleWindow, widenWindow, windowStart, WINDOW_SLACK } from "./windowing";

const list = (n: number, from = 1) => Array.from({ length: n }, (_, i) => from + i);
const rendered = (ids: number[], state: ReturnType<typeof initialWindow>) => ids.length - windowStart(ids, state);

describe("rendering window", () => {
  test("the newest 50 at first", () => {
    expect(rendered(list(5000), initialWindow())).toBe(50);
    expect(rendered(list(20), initialWindow())).toBe(20);
  });

  test("keeps its first message while messages are appended, up to its size plus 300", () => {
    let ids = list(100);
    let state = settleWindow(ids, initialWindow());
    expect(ids[windowStart(ids, state)]).toBe(51);
    ids = list(200);
    expect(rendered(ids, state)).toBe(150);
    ids = list(1000);
    expect(rendered(ids, state)).toBe(50 + WINDOW_SLACK);
    state = settleWindow(ids, state);
    expect(ids[windowStart(ids, state)]).toBe(1000 - 349);
  });

  test("widens by 50 while messages outside it are held; never past the first", () => {
    const ids = list(120);
    let state = settleWindow(ids, initialWindow());
    state = widenWindow(ids, state);
    expect([state.size, rendered(ids, state)]).toEqual([100, 100]);
    state = widenWindow(ids, state);
    expect([state.size, rendered(ids, state)]).toEqual([150, 120]);
    expect(widenWindow(ids, state)).toBe(state);
  });

  test("older messages put before the window do not change what it renders", () => {
    let ids = list(100, 101);
    const state = settleWindow(ids, initialWindow());
    const before = ids.slice(windowStart(ids, state));
    ids = [...list(100, 1), ...ids];
    expect(ids.slice(windowStart(ids, state))).toEqual(before);
  });

  test("scrolling up through 500 held messages never renders more than the window plus 300", () => {
    const ids = list(500);
    let state = settleWindow(ids, initialWindow());
    for (let i = 0; i < 20; i += 1) {
      state = settleWindow(ids, widenWindow(ids, state));
      expect(rendered(ids, state)).toBeLessThanOrEqual(state.size + WINDOW_SLACK);
    }
    expect(rendered(ids, state)).toBe(500);
  });

  test("a target outside the window widens it until included", () => {
    const ids = list(1000);
    const state = includeInWindow(ids, settleWindow(ids, initialWindow()), 820);
    expect(windowStart(ids, state)).toBeLessThanOrEqual(819);
    expect(includeInWindow(ids, state, 99999)).toBe(state);
  });
});
