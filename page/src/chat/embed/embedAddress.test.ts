import { beforeEach, describe, expect, test } from "vitest";
import { checkEmbedAddress, isPrivateNetwork } from "./embedAddress";
import { ALLOWED_ORIGINS_KEY, allowOrigin, forgetOrigin, readAllowedOrigins } from "./allowedOrigins";

const PAGE = "http://127.0.0.1:5173";

describe("address check", () => {
  test.each([
    ["", "No page has been set for this channel."],
    ["not a url", "That address is not valid."],
    ["http://192.168.1.20/map", "Only https:// pages can be shown."],
    ["http://example.com", "Only https:// pages can be shown."],
    ["ftp://example.com/file", "Only web pages can be shown."],
    ["javascript:alert(1)", "Only web pages can be shown."],
    ["https://user:pw@example.com/", "The address must not contain a login."],
    ["http://127.0.0.1:5173/settings", "That address is part of Lumetta itself, so it cannot be shown here."],
  ])("%j is refused with %j", (address, refusal) => {
    expect(checkEmbedAddress(address, PAGE)).toEqual({ refusal });
  });

  test.each([
    ["https://192.168.1.20/map", "192.168.1.20", true],
    ["http://localhost:8080/live", "localhost:8080", true],
    ["  https://map.example.com/live  ", "map.example.com", false],
    ["http://[::1]:9000/", "[::1]:9000", true],
  ])("%j is accepted for %s (private network %s)", (address, host, privateNetwork) => {
    expect(checkEmbedAddress(address, PAGE)).toMatchObject({ host, privateNetwork });
  });

  test.each([
    ["localhost", true],
    ["game.localhost", true],
    ["[fd12::1]", true],
    ["[fe80::1]", true],
    ["[2001:db8::1]", false],
    ["printer.local", true],
    ["nas.home.arpa", true],
    ["router.lan", true],
    ["db.internal", true],
    ["10.1.2.3", true],
    ["172.16.0.1", true],
    ["172.32.0.1", false],
    ["169.254.1.1", true],
    ["0.0.0.0", true],
    ["8.8.8.8", false],
    ["intranet", true],
    ["example.com", false],
  ])("%s is private: %s", (host, expected) => {
    expect(isPrivateNetwork(host)).toBe(expected);
  });
});

describe("allowed sites", () => {
  beforeEach(() => localStorage.clear());

  test("allowing a 101st site drops the oldest; allowing again moves it last", () => {
    for (let n = 0; n <= 100; n += 1) allowOrigin(`https://s${n}.example`);
    const list = readAllowedOrigins();
    expect(list).toHaveLength(100);
    expect(list[0]).toBe("https://s1.example");
    allowOrigin("https://s1.example");
    expect(readAllowedOrigins().at(-1)).toBe("https://s1.example");
  });

  test("forgetting removes; an unreadable value counts as empty", () => {
    allowOrigin("https://a.example");
    expect(forgetOrigin("https://a.example")).toEqual([]);
    localStorage.setItem(ALLOWED_ORIGINS_KEY, "{broken");
    expect(readAllowedOrigins()).toEqual([]);
    localStorage.setItem(ALLOWED_ORIGINS_KEY, '{"a":1}');
    expect(readAllowedOrigins()).toEqual([]);
  });
});
