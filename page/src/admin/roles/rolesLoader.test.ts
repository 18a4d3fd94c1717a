import { describe, expect, test } from "vitest";
import { createLoader } from "./rolesLoader";

describe("roles loader", () => {
  test("callers share one run while it is in flight, and a success is kept", async () => {
    const loader = createLoader(() => 0);
    let runs = 0;
    let finish = () => {};
    const run = () => {
      runs += 1;
      return new Promise<void>((resolve) => (finish = resolve));
    };
    const first = loader.ensureLoaded("a", run);
    expect(loader.ensureLoaded("a", run)).toBe(first);
    finish();
    await first;
    await loader.ensureLoaded("a", run);
    expect(runs).toBe(1);
  });

  test("failures wait 2 s, 4 s, 8 s … up to 60 s before another try", async () => {
    let now = 0;
    const loader = createLoader(() => now);
    let runs = 0;
    const failing = () => {
      runs += 1;
      return Promise.reject(new Error("GET /roles failed: 500"));
    };
    await loader.ensureLoaded("a", failing);
    const waits = [2_000, 4_000, 8_000, 16_000, 32_000, 60_000, 60_000];
    for (const [tries, wait] of waits.entries()) {
      const failedAt = now;
      now = failedAt + wait - 1;
      await loader.ensureLoaded("a", failing);
      expect(runs).toBe(1 + tries);
      now = failedAt + wait;
      await loader.ensureLoaded("a", failing);
    }
    expect(runs).toBe(8);
  });

  test("keys are independent", async () => {
    const loader = createLoader(() => 0);
    const seen: string[] = [];
    await loader.ensureLoaded("a", async () => void seen.push("a"));
    await loader.ensureLoaded("b", async () => void seen.push("b"));
    expect(seen).toEqual(["a", "b"]);
  });
});
