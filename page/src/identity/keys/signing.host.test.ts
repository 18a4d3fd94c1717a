// The host path: a fake host holds the key; the page passes the exact string to "sign_payload".
import { beforeEach, describe, expect, test, vi } from "vitest";
import { REFUSED_CHALLENGE, signChallenge, signDm, signJoin, signMessage } from "./signing";
import { RFC8032_PKCS8 } from "../testing/keys";

const host = await vi.hoisted(async () => (await import("../testing/fakeHost")).createFakeHost());

beforeEach(() => {
  host.reset();
  host.signingKey = RFC8032_PKCS8;
});

const payloads = () => host.calls.filter((call) => call.command === "sign_payload").map((call) => call.args);

describe("signing through the host", () => {
  test.each([
    [() => signMessage(undefined, "a:b", "c1", "2024-01-01T00:00:00.000Z"), "c1:2024-01-01T00:00:00.000Z:a:b"],
    [() => signDm(undefined, "ZW52", "rk", "2024-01-01T00:00:00.000Z"), "dm:rk:2024-01-01T00:00:00.000Z:ZW52"],
    [() => signJoin(undefined, "pk", "2024-01-01T00:00:00.000Z"), "join:pk:2024-01-01T00:00:00.000Z"],
    [() => signChallenge(undefined, "abc"), "abc"],
  ])("sends exactly the signed string (%#)", async (sign, payload) => {
    await sign();
    expect(payloads()).toEqual([{ payload }]);
  });

  test("the host and the page give the same 86-character signature", async () => {
    for (const text of ["", "lumetta-sign-in:abc", "ünïcode ✓"]) {
      const byHost = await signChallenge(undefined, text);
      const byPage = await signChallenge(RFC8032_PKCS8, text);
      expect(byHost).toHaveLength(86);
      expect(byHost).toBe(byPage);
    }
    const byHost = await signMessage(undefined, "a:b", "c1", "2024-01-01T00:00:00.000Z");
    expect(byHost).toBe(await signMessage(RFC8032_PKCS8, "a:b", "c1", "2024-01-01T00:00:00.000Z"));
  });

  test("given key bytes the page signs and does not call the host", async () => {
    await signMessage(Uint8Array.from(RFC8032_PKCS8), "x", "c", "t");
    expect(host.calls).toEqual([]);
  });

  test("host failures pass on as the host's plain string", async () => {
    host.signingKey = null;
    await expect(signJoin(undefined, "pk", "t")).rejects.toBe("signing key not loaded");
  });

  test("a refused challenge never reaches the host", async () => {
    await expect(signChallenge(undefined, "dm:x:y:z")).rejects.toThrow(REFUSED_CHALLENGE);
    await expect(signChallenge(undefined, "c1:2024-01-01T00:00:00.000Z:a")).rejects.toThrow(REFUSED_CHALLENGE);
    expect(host.calls).toEqual([]);
  });
});
