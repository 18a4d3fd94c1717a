import { describe, expect, it } from "vitest";
import { reconnectDelay } from "./livekitRoom";

describe("reconnect policy", () => {
  it.each([
    [0, 0],
    [1, 1000],
    [2, null],
    [5, null],
  ])("retry %d waits %j", (retry, delay) => {
    expect(reconnectDelay(retry)).toBe(delay);
  });
});
