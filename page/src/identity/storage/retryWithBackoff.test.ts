import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { retryWithBackoff } from "./retryWithBackoff";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

test("waits 300 ms, then 600 ms, and answers the third try", async () => {
  const attempt = vi.fn().mockRejectedValueOnce("busy").mockRejectedValueOnce("busy").mockResolvedValue("ok");
  const result = retryWithBackoff(attempt);
  await vi.advanceTimersByTimeAsync(0);
  expect(attempt).toHaveBeenCalledTimes(1);
  await vi.advanceTimersByTimeAsync(299);
  expect(attempt).toHaveBeenCalledTimes(1);
  await vi.advanceTimersByTimeAsync(1);
  expect(attempt).toHaveBeenCalledTimes(2);
  await vi.advanceTimersByTimeAsync(599);
  expect(attempt).toHaveBeenCalledTimes(2);
  await vi.advanceTimersByTimeAsync(1);
  await expect(result).resolves.toBe("ok");
  expect(attempt).toHaveBeenCalledTimes(3);
});

test("the third failure is passed on and no fourth try is made", async () => {
  const attempt = vi.fn().mockRejectedValueOnce("one").mockRejectedValueOnce("two").mockRejectedValue("three");
  const result = retryWithBackoff(attempt);
  const settled = expect(result).rejects.toBe("three");
  await vi.advanceTimersByTimeAsync(900);
  await settled;
  await vi.advanceTimersByTimeAsync(10_000);
  expect(attempt).toHaveBeenCalledTimes(3);
});

test("a first success does not wait", async () => {
  await expect(retryWithBackoff(() => Promise.resolve(7))).resolves.toBe(7);
});
