import { describe, expect, it } from "vitest";
import { BOT_TOKEN_PREFIX, errorInfo, redactText, sanitize, shortId } from "./redact";

const b64 = (n: number) => "Ab+/_-9z".repeat(Math.ceil(n / 8)).slice(0, n);

describe("redactText", () => {
  it.each([
    ["?access_token=abc&x=1", "?access_token=[redacted]&x=1"],
    ["Authorization: Bearer abc.def", "Authorization: Bearer [redacted]"],
    ["bearer   a~b+c/d=e-f_g rest", "Bearer [redacted] rest"],
    ["C:\\Users\\Ann\\AppData", "C:\\Users\\[user]\\AppData"],
    ["d:/users//Bob/x", "d:/users//[user]/x"],
    ["wss://h/ws?token=T0k3n.x", "wss://h/ws?token=[redacted]"],
    ["a&KEY=1&auth=2 ;session=3 next", "a&KEY=[redacted]&auth=[redacted] ;session=[redacted] next"],
    ["?auth=2;session=3", "?auth=[redacted]"],
    ["?sig=x&signature=y&secret=z&password='p'", "?sig=[redacted]&signature=[redacted]&secret=[redacted]&password=[redacted]'p'"],
    ["?my_refresh_token=abc\"x", "?my_refresh_token=[redacted]\"x"],
    ["?monkey=1&apikey=2", "?monkey=1&apikey=2"],
    [`${BOT_TOKEN_PREFIX}abc.DEF_1-2 done`, "[redacted] done"],
    [`key ${b64(40)}== end`, "key [redacted] end"],
    [`key ${b64(39)} end`, `key ${b64(39)} end`],
    ["plain words stay", "plain words stay"],
  ])("%s", (input, output) => {
    expect(redactText(input)).toBe(output);
  });

  it("cuts long texts to the limit and marks the cut", () => {
    expect(redactText("x ".repeat(150) + "y")).toBe("x ".repeat(150) + "…");
    expect(redactText("a b c d", 3)).toBe("a b…");
    expect(redactText("x".repeat(20), 20)).toBe("x".repeat(20));
  });

  // Secrets in every shape we know of, wrapped in assorted surroundings: none survives.
  const secrets = [
    ["Bearer ", "eyJhbGciOiJFZERTQSJ9.eyJzdWIiOiJ4In0.c2lnbmF0dXJl"],
    ["bEaReR\t", "short.token"],
    ["https://s.example/ws?token=", "tok_ABC123-xyz"],
    ["https://s.example/a?x=1&session_token=", "s3cr3t"],
    ["https://s.example/a?x=1;auth=", "hunter2"],
    ["", BOT_TOKEN_PREFIX + "Zq9.Abc_def-ghi"],
    ["key=", "MC4CAQAwBQYDK2VwBCIEIKx1cGVyU2VjcmV0S2V5Qnl0ZXMxMjM0NTY3OA=="],
    ["pub ", "dGhpcyBpcyBhIHNpZ25hdHVyZSBvZiBzaXh0eS1mb3VyIGJ5dGVzIGxvbmcgaGVyZQ"],
  ];
  const wrappers = [(s: string) => s, (s: string) => `before ${s} after`, (s: string) => `"${s}"`, (s: string) => `${s}\n${s}`];
  it.each(secrets.flatMap(([lead, secret]) => wrappers.map((wrap, i) => [lead, secret, i, wrap] as const)))(
    "hides %s%s (wrapping %i)",
    (lead, secret, _i, wrap) => {
      const out = redactText(wrap(lead + secret), 10_000);
      expect(out).not.toContain(secret);
      expect(JSON.stringify(sanitize({ note: wrap(lead + secret) }))).not.toContain(secret);
    },
  );
});

describe("sanitize", () => {
  const fn = () => 1;
  it.each([
    [null, undefined],
    [undefined, undefined],
    ["Bearer x", "Bearer [redacted]"],
    [3.5, 3.5],
    [NaN, "NaN"],
    [Infinity, "Infinity"],
    [-Infinity, "-Infinity"],
    [true, true],
    [10n ** 20n, "100000000000000000000"],
    [fn, "[function]"],
    [Symbol("s"), "[symbol]"],
    [{ sessionToken: "x", api_key: "y", "Api-Key": "z", caretColor: "#fff" }, { sessionToken: "[redacted]", api_key: "[redacted]", "Api-Key": "[redacted]", caretColor: "#fff" }],
    [{ privateKeyB64: "k", Cookie: "c", authorization: "a", passphrase: "p", signature: "s" }, { privateKeyB64: "[redacted]", Cookie: "[redacted]", authorization: "[redacted]", passphrase: "[redacted]", signature: "[redacted]" }],
    [{ a: undefined, b: null, c: 1 }, { c: 1 }],
    [{ a: { b: { c: { d: { e: 1 } } } } }, { a: { b: { c: { d: "[nested]" } } } }],
  ])("%s", (input, output) => {
    expect(sanitize(input)).toEqual(output);
  });

  it("keeps 20 elements and 30 keys", () => {
    expect(sanitize(Array.from({ length: 50 }, (_, i) => i))).toHaveLength(20);
    const wide = Object.fromEntries(Array.from({ length: 40 }, (_, i) => [`k${i}`, i]));
    expect(Object.keys(sanitize(wide) as object)).toEqual(Object.keys(wide).slice(0, 30));
  });

  it("never throws on cycles, hostile getters, revoked proxies or huge data", () => {
    const cyclic: Record<string, unknown> = { name: "loop" };
    cyclic.self = cyclic;
    const hostile = Object.defineProperty({}, "boom", {
      enumerable: true,
      get() {
        throw new Error("no");
      },
    });
    const { proxy, revoke } = Proxy.revocable({}, {});
    revoke();
    const huge = { text: "x ".repeat(1_000_000), list: Array.from({ length: 100_000 }, () => ({ deep: [1, 2, 3] })) };
    for (const value of [cyclic, hostile, proxy, huge]) {
      expect(() => JSON.stringify(sanitize(value))).not.toThrow();
    }
    expect(sanitize(hostile)).toEqual({ boom: "[unreadable]" });
    expect(sanitize(proxy)).toBe("[unreadable]");
    expect(JSON.stringify(sanitize(huge)).length).toBeLessThan(2_000);
  });
});

describe("errorInfo", () => {
  it("describes errors, error-like objects and other values", () => {
    const error = new TypeError("bad ?token=abc");
    const info = errorInfo(error);
    expect(info).toMatchObject({ name: "TypeError", message: "bad ?token=[redacted]" });
    expect(info.stack!.length).toBeLessThanOrEqual(801);
    expect(errorInfo({ name: "AbortError", message: "Bearer zz", code: 20, extra: 1 })).toEqual({
      name: "AbortError",
      message: "Bearer [redacted]",
      code: 20,
    });
    expect(errorInfo("Bearer q")).toEqual({ message: "Bearer [redacted]" });
    expect(errorInfo(undefined)).toEqual({ message: "undefined" });
  });

  it("keeps a long stack when the info is logged inside data", () => {
    const error = new Error("deep");
    error.stack = "at x ".repeat(400);
    const clean = sanitize({ error, info: errorInfo(error) }) as { error: { stack: string }; info: { stack: string } };
    expect(clean.error.stack).toHaveLength(801);
    expect(clean.info.stack).toHaveLength(801);
  });
});

describe("shortId", () => {
  it.each([
    ["", "811c9d"],
    ["a", "e40c29"],
    ["foobar", "bf9cf9"],
    ["é", shortIdOfUnits([0xe9])],
    ["😀", shortIdOfUnits([0xd83d, 0xde00])],
  ])("%j → %s", (text, id) => {
    expect(shortId(text)).toBe(id);
  });
});

function shortIdOfUnits(units: number[]): string {
  let h = 0x811c9dc5n;
  for (const u of units) h = ((h ^ BigInt(u)) * 0x01000193n) % 2n ** 32n;
  return h.toString(16).padStart(8, "0").slice(0, 6);
}
