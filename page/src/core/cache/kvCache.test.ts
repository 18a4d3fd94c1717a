import { afterEach, describe, expect, it, vi } from "vitest";
import { hydrateCache, parseCachedJson, readCacheSync, writeCache } from "./kvCache";

afterEach(() => localStorage.clear());

describe("key/value cache", () => {
  it("writes, reads and hydrates the same text", async () => {
    writeCache("k", "v");
    expect(readCacheSync("k")).toBe("v");
    expect(await hydrateCache("k")).toBe("v");
    expect(readCacheSync("missing")).toBeNull();
  });

  it("answers null when storage fails and drops failed writes", async () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("storage disabled");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota", "QuotaExceededError");
    });
    expect(() => writeCache("k", "v")).not.toThrow();
    expect(readCacheSync("k")).toBeNull();
    expect(await hydrateCache("k")).toBeNull();
  });

  it.each([
    [null, undefined],
    ["{", undefined],
    ["[1]", [1]],
    ['"x"', "x"],
  ])("parses %j as %j", (text, value) => {
    expect(parseCachedJson(text)).toEqual(value);
  });
});
