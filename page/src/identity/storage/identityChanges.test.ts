import { describe, expect, test } from "vitest";
import type { Identity, ServerEntry } from "./identityRecord";
import * as ops from "./identityChanges";

const base = (): Identity => ({ publicKey: "p", username: "u", servers: [], sessionTokens: {}, favGifs: [] });
const entry = (id: string, url: string): ServerEntry => ({ id, name: id, url });

describe("server list", () => {
  test("the first server gets push, a second does not", () => {
    const one = ops.withServerAdded(base(), entry("a", "https://a.example"));
    const two = ops.withServerAdded(one, entry("b", "https://b.example"));
    expect(two.servers.map((server) => server.pushEnabled)).toEqual([true, false]);
  });

  test.each([
    ["http://chat.example.com", "https://chat.example.com"],
    ["http://127.0.0.1:3000", "http://127.0.0.1:3000"],
    ["http://localhost:8080", "http://localhost:8080"],
    ["https://chat.example.com", "https://chat.example.com"],
  ])("%s is stored as %s", (url, stored) => {
    expect(ops.withServerAdded(base(), entry("a", url)).servers[0].url).toBe(stored);
  });

  test("an entry with a known id is ignored", () => {
    const one = ops.withServerAdded(base(), entry("a", "https://a.example"));
    expect(ops.withServerAdded(one, entry("a", "https://other.example"))).toBe(one);
  });

  test("update merges, delete removes every entry of that address, reorder replaces", () => {
    let identity = base();
    identity = { ...identity, servers: [entry("a", "https://x"), entry("b", "https://y"), entry("c", "https://x")] };
    expect(ops.withServerUpdated(identity, "b", { pending: true }).servers[1]).toEqual({ ...entry("b", "https://y"), pending: true });
    expect(ops.withServerUpdated(identity, "zz", { pending: true })).toBe(identity);
    expect(ops.withServerDeleted(identity, "https://x").servers.map((server) => server.id)).toEqual(["b"]);
    const reversed = [...identity.servers].reverse();
    expect(ops.withServersReordered(identity, reversed).servers).toBe(reversed);
  });
});

describe("favourite GIFs, caret colour and tokens", () => {
  test("a new GIF goes first; a known id is ignored; removal by id", () => {
    const gif = (id: string) => ({ id, gifUrl: `https://g/${id}` });
    const one = ops.withFavGifAdded(base(), gif("1"));
    const two = ops.withFavGifAdded(one, gif("2"));
    expect(two.favGifs.map((saved) => saved.id)).toEqual(["2", "1"]);
    expect(ops.withFavGifAdded(two, gif("1"))).toBe(two);
    expect(ops.withFavGifRemoved(two, "2").favGifs.map((saved) => saved.id)).toEqual(["1"]);
  });

  test("an empty caret colour removes the field", () => {
    const coloured = ops.withCaretColor(base(), "#abc");
    expect(coloured.caretColor).toBe("#abc");
    expect("caretColor" in ops.withCaretColor(coloured, "")).toBe(false);
  });

  test("tokens are set and dropped per address", () => {
    const withToken = ops.withSessionToken(base(), "https://a", "t1");
    expect(withToken.sessionTokens).toEqual({ "https://a": "t1" });
    expect(ops.withoutSessionToken(withToken, "https://a").sessionTokens).toEqual({});
    expect(ops.withoutSessionToken(withToken, "https://b")).toBe(withToken);
  });
});
