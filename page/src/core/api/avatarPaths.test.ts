import { describe, expect, it } from "vitest";
import { rewriteAvatarPaths } from "./avatarPaths";

const HEX = "0123456789abcdef".repeat(4);
const PATH = `/avatars/${HEX}.webp`;

describe("rewriteAvatarPaths", () => {
  it.each([
    ["a matching value", { pfp: PATH }, { pfp: `https://s.example${PATH}` }],
    ["a value in a nested array", { a: [[{ b: PATH }]] }, { a: [[{ b: `https://s.example${PATH}` }]] }],
    ["upper-case digits", { pfp: PATH.toUpperCase() }, { pfp: PATH.toUpperCase() }],
    ["a query string", { pfp: `${PATH}?v=2` }, { pfp: `${PATH}?v=2` }],
    ["63 digits", { pfp: `/avatars/${HEX.slice(1)}.webp` }, { pfp: `/avatars/${HEX.slice(1)}.webp` }],
    ["an object key", { [PATH]: 1 }, { [PATH]: 1 }],
    ["a bare string", PATH, `https://s.example${PATH}`],
  ])("handles %s", (_name, value, expected) => {
    expect(rewriteAvatarPaths("https://s.example", JSON.stringify(value))).toEqual(expected);
  });

  it("joins a base URL that ends in slashes without them", () => {
    expect(rewriteAvatarPaths("https://s.example//", JSON.stringify({ pfp: PATH }))).toEqual({
      pfp: `https://s.example${PATH}`,
    });
  });

  it("fails on text that is not JSON", () => {
    expect(() => rewriteAvatarPaths("https://s.example", "{")).toThrow(SyntaxError);
  });
});
