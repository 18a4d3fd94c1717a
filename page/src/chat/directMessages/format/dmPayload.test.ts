import { createHash } from "node:crypto";
import { describe, expect, test } from "vitest";
import {
  DM_PREFIX,
  decodeDmContent,
  encodeDmPayload,
  isDmMessagePlaintext,
  isDmReactionEmoji,
  utf8ByteLength,
  type DmPayload,
} from "./dmPayload";
import { dmRef } from "./dmRef";

const K = "11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo";
const REF = "0123456789abcdef0123456789abcdef";
const bytes = (text: string) => new TextEncoder().encode(text).length;
const unpadded = (body: string) => DM_PREFIX + JSON.stringify({ t: "msg", body, from: K });

// A body whose unpadded payload is exactly `target` bytes and ends with `tail`.
function bodyOf(target: number, tail: string): string {
  const body = "a".repeat(target - bytes(unpadded(tail))) + tail;
  expect(bytes(unpadded(body))).toBe(target);
  return body;
}

describe("encodeDmPayload", () => {
  test("a short message: prefix, keys in order with the author last, spaces up to 256 bytes", () => {
    const text = encodeDmPayload({ t: "msg", body: "hi" }, K);
    expect(text).toBe(`lm1:{"t":"msg","body":"hi","from":"${K}"}`.padEnd(256, " "));
    expect(bytes(text)).toBe(256);
  });

  // [unpadded bytes, last character of the body, padded bytes]
  test.each([
    [256, "é", 256],
    [257, "é", 512],
    [256, "😀", 256],
    [257, "😀", 512],
    [512, "€", 512],
    [513, "€", 1024],
    [1024, "😀", 1024],
    [1025, "é", 2048],
    [2048, "€", 2048],
    [2049, "😀", 2900],
    [2900, "😀", 2900],
    [2901, "😀", 2901],
    [2901, "é", 2901],
    [3500, "€", 3500],
    // JSON writes a lone surrogate as a six-character escape.
    [256, "\ud83d", 256],
    [257, "\udc00", 512],
  ])("%i bytes ending in %j are sent as %i bytes", (target, tail, expected) => {
    const body = bodyOf(target, tail);
    const text = encodeDmPayload({ t: "msg", body }, K);
    expect(bytes(text)).toBe(expected);
    expect(utf8ByteLength(text)).toBe(expected);
    expect(text.trimEnd()).toBe(unpadded(body));
  });

  test.each<[DmPayload, string]>([
    [{ reply: REF, body: "x", t: "msg" } as DmPayload, `{"t":"msg","body":"x","reply":"${REF}","from":"${K}"}`],
    [{ at: 5, on: true, e: "👍", ref: REF, t: "react" } as DmPayload, `{"t":"react","ref":"${REF}","e":"👍","on":true,"at":5,"from":"${K}"}`],
    [{ at: 6, body: "new", ref: REF, t: "edit" } as DmPayload, `{"t":"edit","ref":"${REF}","body":"new","at":6,"from":"${K}"}`],
    [{ at: 7, ref: REF, t: "del" } as DmPayload, `{"t":"del","ref":"${REF}","at":7,"from":"${K}"}`],
    // An author given in the payload itself gives way to the author key, in last place.
    [{ from: "someone", t: "del", ref: REF, at: 1 } as DmPayload, `{"t":"del","ref":"${REF}","at":1,"from":"${K}"}`],
  ])("keys in their fixed order: %j", (payload, json) => {
    expect(encodeDmPayload(payload, K).trimEnd()).toBe(DM_PREFIX + json);
  });
});

describe("utf8ByteLength", () => {
  test.each([
    "",
    "plain",
    "é",
    "€",
    "😀",
    "\ud83d",
    "\ude00",
    "\ud83dé",
    "\ud83d中",
    "\ud83d\ud83d\ude00",
    "a\udc00b",
    "\udc00\ud83d",
    "mixed é € 😀 \ud83d end",
  ])("%j counts as TextEncoder counts", (text) => {
    expect(utf8ByteLength(text)).toBe(bytes(text));
  });
});

describe("decodeDmContent", () => {
  const at = (json: Record<string, unknown>) => DM_PREFIX + JSON.stringify({ ...json, from: K });
  test.each<[string, unknown]>([
    ["hello there", { t: "msg", body: "hello there" }],
    ["lm1:not json", { t: "msg", body: "lm1:not json" }],
    ["lm1:null", { t: "msg", body: "lm1:null" }],
    ["lm1:[1,2]", { t: "msg", body: "lm1:[1,2]" }],
    ['lm1:"text"', { t: "msg", body: 'lm1:"text"' }],
    [encodeDmPayload({ t: "msg", body: "" }, K), { t: "msg", body: "", from: K }],
    [at({ t: "msg", body: "x", extra: 1 }), { t: "msg", body: "x", from: K }],
    [at({ t: "msg", body: "x", reply: REF }), { t: "msg", body: "x", reply: REF, from: K }],
    [at({ t: "react", ref: REF, e: "👍", on: false, at: 3 }), { t: "react", ref: REF, e: "👍", on: false, at: 3, from: K }],
    [at({ t: "edit", ref: REF, body: " y ", at: 3 }), { t: "edit", ref: REF, body: " y ", at: 3, from: K }],
    [at({ t: "del", ref: REF, at: 0 }), { t: "del", ref: REF, at: 0, from: K }],
  ])("%j decodes", (content, expected) => {
    expect(decodeDmContent(content)).toEqual(expected);
  });

  test.each([
    ['lm1:{"t":"msg","body":"x"}', "no author"],
    [`lm1:{"t":"msg","body":"x","from":"a b"}`, "author with a space"],
    [`lm1:{"t":"msg","body":"x","from":"${"a".repeat(129)}"}`, "author of 129 characters"],
    [`lm1:{"t":"msg","body":"x","from":""}`, "empty author"],
    [`lm1:{"t":"msg","body":5,"from":"${K}"}`, "body not a string"],
    [`lm1:{"t":"msg","body":"x","reply":"ABC","from":"${K}"}`, "reply not a reference"],
    [`lm1:{"t":"react","ref":"${REF}","e":"a","on":true,"at":1,"from":"${K}"}`, "reaction not an emoji"],
    [`lm1:{"t":"react","ref":"${REF}","e":"👍","on":1,"at":1,"from":"${K}"}`, "on not a boolean"],
    [`lm1:{"t":"react","ref":"${REF.toUpperCase()}","e":"👍","on":true,"at":1,"from":"${K}"}`, "upper-case reference"],
    [`lm1:{"t":"edit","ref":"${REF}","body":"   ","at":1,"from":"${K}"}`, "blank edit"],
    [`lm1:{"t":"edit","ref":"${REF}","body":"x","at":"1","from":"${K}"}`, "time as text"],
    [`lm1:{"t":"del","ref":"${REF}","from":"${K}"}`, "deletion without time"],
    [`lm1:{"t":"scrubbed"}`, "scrubbed marker"],
    [`lm1:{"t":"poll","from":"${K}"}`, "unknown kind"],
  ])("%s is invalid (%s)", (content) => {
    expect(decodeDmContent(content)).toBeNull();
  });

  test("a message payload counts only for its own author; legacy text for anyone", () => {
    const payload = encodeDmPayload({ t: "msg", body: "hi" }, K);
    expect(isDmMessagePlaintext(payload, K)).toBe(true);
    expect(isDmMessagePlaintext(payload, "other")).toBe(false);
    expect(isDmMessagePlaintext("plain text", "anyone")).toBe(true);
    expect(isDmMessagePlaintext(encodeDmPayload({ t: "del", ref: REF, at: 1 }, K), K)).toBe(false);
  });
});

describe("isDmReactionEmoji", () => {
  test.each<[unknown, boolean]>([
    ["👍", true],
    ["👍🏽", true],
    ["1\ufe0f\u20e3", true],
    ["🇫🇷", true],
    ["👨‍👩‍👧", true],
    ["❤️", true],
    ["👍".repeat(16), true],
    ["👍".repeat(16) + "\ufe0f", false],
    ["1", false],
    ["#", false],
    ["abc", false],
    ["👍a", false],
    ["", false],
    [5, false],
  ])("%j → %s", (text, expected) => {
    expect(isDmReactionEmoji(text)).toBe(expected);
  });
});

describe("dmRef", () => {
  test.each(["", "AAAA", "c2VhbGVkIGVudmVsb3Bl+/=="])("%j is the first 16 bytes of its SHA-512", (envelope) => {
    const expected = createHash("sha512").update(Buffer.from(envelope, "latin1")).digest("hex").slice(0, 32);
    expect(dmRef(envelope)).toBe(expected);
  });

  test("a code above 0xff keeps its low 8 bits", () => {
    expect(dmRef("\u0141")).toBe(dmRef("A"));
    expect(dmRef("AB")).toMatch(/^[0-9a-f]{32}$/);
  });
});
