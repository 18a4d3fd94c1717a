import { describe, expect, test } from "vitest";
import {
  extendDown,
  includeInWindow,
  initialWindow,
  MAX_RENDERED,
  presentWindow,
  settleWindow,
  widenWindow,
  windowRange,
  windowStart,
  WINDOW_SLACK,
  type WindowState,
} from "./windowing";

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
    expect(windowStart(ids, state)).toBe(0);
  });

  test("a target outside the window widens it until included", () => {
    const ids = list(1000);
    const state = includeInWindow(ids, settleWindow(ids, initialWindow()), 820);
    expect(windowStart(ids, state)).toBeLessThanOrEqual(819);
    expect(includeInWindow(ids, state, 99999)).toBe(state);
  });
});

// Rendered ids of a window, first and last.
const span = (ids: number[], state: WindowState) => {
  const { start, end } = windowRange(ids, state);
  return [ids[start], ids[end - 1], end - start];
};

describe("bounded in both directions", () => {
  test("paging up through 5,000 held messages drops rows below and keeps the count bounded", () => {
    const ids = list(5000);
    let state = settleWindow(ids, initialWindow());
    let previousFirst = ids[windowStart(ids, state)]!;
    while (windowStart(ids, state) > 0) {
      state = settleWindow(ids, widenWindow(ids, state));
      const [first, , count] = span(ids, state);
      expect(first).toBe(Math.max(1, previousFirst - 50));
      expect(count).toBeLessThanOrEqual(MAX_RENDERED);
      previousFirst = first!;
    }
    expect(span(ids, state)).toEqual([1, MAX_RENDERED, MAX_RENDERED]);
  });

  test("scrolling back down brings the rows back, 50 at a time, until the window follows the end again", () => {
    const ids = list(5000);
    let state: WindowState = { size: MAX_RENDERED, firstId: 1, lastId: MAX_RENDERED };
    let steps = 0;
    while (windowRange(ids, state).end < ids.length) {
      const before = span(ids, state);
      state = extendDown(ids, state);
      const after = span(ids, state);
      expect(after[1]).toBe(Math.min(5000, before[1]! + 50));
      expect(after[2]).toBeLessThanOrEqual(MAX_RENDERED);
      steps += 1;
    }
    expect(steps).toBe(Math.ceil((5000 - MAX_RENDERED) / 50));
    expect(state.lastId).toBeNull();
    expect(extendDown(ids, state)).toBe(state);
    // Following the end again: a new message is rendered, the cap still holds.
    const more = [...ids, 5001];
    expect(span(more, state)).toEqual([5001 - MAX_RENDERED + 1, 5001, MAX_RENDERED]);
  });

  test("a window that stops short of the end ignores messages appended below it", () => {
    const ids = list(1000);
    const state: WindowState = { size: MAX_RENDERED, firstId: 101, lastId: 450 };
    expect(span([...ids, 1001, 1002], state)).toEqual([101, 450, 350]);
  });

  test.each([
    ["held inside the window", 4950, [4901, 5000]],
    ["just above the window", 4880, [4851, 5000]],
    ["far above: centred on it", 1000, [1000 - 175, 1000 + 174]],
    ["near the start", 10, [1, MAX_RENDERED]],
  ])("a jump target %s is rendered", (_, target, [first, last]) => {
    const ids = list(5000);
    const start = settleWindow(ids, { size: 100, firstId: null, lastId: null });
    const state = includeInWindow(ids, start, target);
    const [f, l, count] = span(ids, state);
    expect([f, l]).toEqual([first, last]);
    expect(count).toBeLessThanOrEqual(MAX_RENDERED);
  });

  test("a target below a window left up in the history moves the window down to it", () => {
    const ids = list(5000);
    const state = includeInWindow(ids, { size: MAX_RENDERED, firstId: 1, lastId: MAX_RENDERED }, 4990);
    const [first, last] = span(ids, state);
    expect(first! <= 4990 && 4990 <= last!).toBe(true);
    expect(last).toBe(5000);
    expect(state.lastId).toBeNull();
  });

  test("the present window is the newest 50 and follows the end", () => {
    const ids = list(5000);
    expect(span(ids, presentWindow(ids))).toEqual([4951, 5000, 50]);
    expect(presentWindow(ids).lastId).toBeNull();
  });

  test("a replaced list (return to the present) renders its newest rows", () => {
    const state: WindowState = { size: MAX_RENDERED, firstId: 1, lastId: MAX_RENDERED };
    const latest = list(100, 9001);
    expect(span(latest, state)).toEqual([9001, 9100, 100]);
  });
});
