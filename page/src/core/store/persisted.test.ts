import { describe, expect, it } from "vitest";
import { defaultKeyBindings } from "../keyBindings";
import { CACHE_KEYS, readFriends, readPersistedPreferences } from "./persisted";

const prefsFrom = (stored: Record<string, string>) => readPersistedPreferences((key) => stored[key] ?? null);

describe("persisted keys", () => {
  it.each([
    // key, stored text, member, value
    [CACHE_KEYS.activeServerUrl, undefined, "activeServerUrl", null],
    [CACHE_KEYS.activeServerUrl, "", "activeServerUrl", null],
    [CACHE_KEYS.activeServerUrl, "https://a.example", "activeServerUrl", "https://a.example"],
    [CACHE_KEYS.micEnabled, undefined, "micEnabled", true],
    [CACHE_KEYS.micEnabled, "0", "micEnabled", true],
    [CACHE_KEYS.micEnabled, "false", "micEnabled", false],
    [CACHE_KEYS.deafened, undefined, "deafened", false],
    [CACHE_KEYS.deafened, "yes", "deafened", false],
    [CACHE_KEYS.deafened, "true", "deafened", true],
    [CACHE_KEYS.appFont, undefined, "appFont", "inter"],
    [CACHE_KEYS.appFont, "poppins", "appFont", "poppins"],
    [CACHE_KEYS.sendOnEnter, undefined, "sendOnEnter", false],
    [CACHE_KEYS.sendOnEnter, "1", "sendOnEnter", false],
    [CACHE_KEYS.sendOnEnter, "true", "sendOnEnter", true],
    [CACHE_KEYS.hapticsEnabled, undefined, "hapticsEnabled", true],
    [CACHE_KEYS.hapticsEnabled, "off", "hapticsEnabled", true],
    [CACHE_KEYS.hapticsEnabled, "false", "hapticsEnabled", false],
    [CACHE_KEYS.motionPreference, undefined, "motionPreference", "smooth"],
    [CACHE_KEYS.motionPreference, "snappy", "motionPreference", "snappy"],
    [CACHE_KEYS.motionPreference, "fast", "motionPreference", "smooth"],
    [CACHE_KEYS.keyBindings, "not json", "keyBindings", defaultKeyBindings()],
    [CACHE_KEYS.keyBindings, '{"channel:prev":{"ctrl":true}}', "keyBindings", defaultKeyBindings()],
    [CACHE_KEYS.collapsedGroupIds, undefined, "collapsedGroupIds", {}],
    [CACHE_KEYS.collapsedGroupIds, "[1,2]", "collapsedGroupIds", {}],
    [CACHE_KEYS.collapsedGroupIds, '{"s":["g1"],"t":"x"}', "collapsedGroupIds", { s: ["g1"] }],
    [CACHE_KEYS.customEmojis, "{oops", "customEmojis", {}],
    [CACHE_KEYS.customEmojis, '{"s":{"version":2,"list":[]},"t":5}', "customEmojis", { s: { version: 2, list: [] } }],
  ] as const)("%s = %j gives %s %j", (key, text, member, value) => {
    const prefs = prefsFrom(text === undefined ? {} : { [key]: text });
    expect(prefs[member]).toEqual(value);
  });

  it.each([
    ['{"a":1}', []],
    ['[{"publicKey":"k"},3,null]', [{ publicKey: "k" }]],
  ])("friends %s read as %j", (text, friends) => {
    expect(readFriends(text)).toEqual(friends);
  });
});
