import { describe, expect, test } from "vitest";
import { defaultAvatarFor, memberAvatar } from "./avatar";
import { DEFAULT_AVATARS } from "./defaultAvatars";

describe("defaultAvatarFor", () => {
  test.each([
    ["", 0],
    ["a", 4],
    ["abc", 11],
    ["Ed25519KeyExample", 5],
  ])("key %j takes picture %i", (key, index) => {
    expect(defaultAvatarFor(key)).toBe(DEFAULT_AVATARS[index]);
  });

  test("twelve distinct PNG pictures, the same one for the same key", () => {
    expect(new Set(DEFAULT_AVATARS).size).toBe(12);
    for (const picture of DEFAULT_AVATARS) expect(picture.startsWith("data:image/png;base64,iVBORw0KGgo")).toBe(true);
    expect(defaultAvatarFor("same-key")).toBe(defaultAvatarFor("same-key"));
  });

  test("a key outside the basic plane hashes its UTF-16 units", () => {
    // U+1F600 is the pair D83D DE00; hashing code points would choose differently.
    expect(DEFAULT_AVATARS.indexOf(defaultAvatarFor("😀"))).toBe(fnvIndex([0xd83d, 0xde00]));
  });
});

function fnvIndex(units: number[]): number {
  let hash = 0x811c9dc5;
  for (const unit of units) hash = Math.imul(hash ^ unit, 0x01000193);
  return (hash >>> 0) % 12;
}

describe("memberAvatar", () => {
  test("own picture, else the default, none without a member", () => {
    expect(memberAvatar({ publicKey: "abc", avatarUrl: "https://x/p.png" })).toBe("https://x/p.png");
    expect(memberAvatar({ publicKey: "abc" })).toBe(DEFAULT_AVATARS[11]);
    expect(memberAvatar(null)).toBeUndefined();
  });
});
