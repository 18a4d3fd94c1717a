import { describe, expect, test } from "vitest";
import { githubCard } from "./githubCard";

const R = "acme/tool";

describe("githubCard", () => {
  test.each<[string, [string, string, string | null] | null]>([
    ["https://github.com/acme/tool", [R, "GitHub repository", null]],
    ["http://www.github.com/acme/tool.git", [R, "GitHub repository", null]],
    ["https://github.com/acme/tool/issues/42", ["Issue #42", R, null]],
    ["https://github.com/acme/tool/issues/1234567890", null],
    ["https://github.com/acme/tool/pull/7", ["Pull request #7", R, null]],
    ["https://github.com/acme/tool/pull/7/files", ["Pull request #7", R, "Files changed"]],
    ["https://github.com/acme/tool/pull/7/checks", ["Pull request #7", R, "Checks"]],
    ["https://github.com/acme/tool/pull/7/blame", null],
    ["https://github.com/acme/tool/commit/ABCDEF1234", ["Commit abcdef1", R, null]],
    ["https://github.com/acme/tool/commit/abc12", null],
    ["https://github.com/acme/tool/blob/main/src/a.ts", ["a.ts", R, "main/src/a.ts"]],
    ["https://github.com/acme/tool/blob/main/src/a.ts#L10", ["a.ts", R, "main/src/a.ts · line 10"]],
    ["https://github.com/acme/tool/blob/main/a.ts#L10-L20", ["a.ts", R, "main/a.ts · lines 10-20"]],
    ["https://github.com/acme/tool/blob/main", null],
    ["https://github.com/acme/tool/tree/dev", ["dev", R, "dev"]],
    ["https://github.com/acme/tool/releases/tag/v1.2", ["Release v1.2", R, null]],
    ["https://github.com/acme/tool/compare/v1...v2", ["Compare v1...v2", R, null]],
    ["https://github.com/acme/tool/discussions/3", ["Discussion #3", R, null]],
    ["https://github.com/acme/tool/actions/runs/99", ["Actions run #99", R, null]],
    ["https://github.com/acme/tool/wiki", null],
    ["https://github.com/settings/tool", null],
    ["https://github.com/-acme/tool", null],
    ["https://github.com/acme/..", null],
    ["https://github.com/acme", null],
    ["https://github.com.evil.org/acme/tool", null],
    ["ftp://github.com/acme/tool", null],
  ])("%s", (url, expected) => {
    const card = githubCard(url);
    expect(card && [card.title, card.subtitle, card.detail]).toEqual(expected);
  });

  test("paths are decoded, cleaned of controls and direction marks, and cut", () => {
    const card = githubCard("https://github.com/a/b/tree/x/%E2%80%AEevil%0Aname%20%20%20here");
    expect(card?.title).toBe("evil name here");
    const long = githubCard(`https://github.com/a/b/releases/tag/${"v".repeat(200)}`);
    expect(long?.title).toBe(`Release ${"v".repeat(79)}…`);
    const bad = githubCard("https://github.com/a/b/tree/%E0%A4%A");
    expect(bad?.title).toBe("%E0%A4%A");
  });
});
