import { describe, expect, test } from "vitest";
import { classifyUrl, escapeRegExp, mentionsIn, tokenize, type Piece } from "./tokenize";

const KEY = "A".repeat(20) + "b_c-".repeat(4);
const roles = [
  { id: "r1", name: "mods", color: "#ff0000" },
  { id: "r2", name: "c++ (dev)*", color: "#00ff00" },
  { id: "r3", name: "Night Owls" },
  { id: "r4", name: "night" },
];
const bots = [{ id: "b1", name: "helper-bot" }];

const text = (t: string): Piece => ({ kind: "text", text: t });
const link = (url: string, linkClass = "link"): Piece => ({ kind: "link", url, linkClass } as Piece);

describe("tokenize", () => {
  test.each<[string, string, Piece[]]>([
    ["plain text", "hello world", [text("hello world")]],
    ["line breaks", "a\nb\n\nc", [text("a"), { kind: "break" }, text("b"), { kind: "break" }, { kind: "break" }, text("c")]],
    ["inline code keeps mentions as text", "see `@everyone` now", [text("see "), { kind: "code", text: "`@everyone`" }, text(" now")]],
    ["fenced code", "```\n@everyone https://x.io\n```", [{ kind: "code", text: "```\n@everyone https://x.io\n```" }]],
    ["inline code never spans lines", "`a\nb`", [text("`a\nb`")]],
    ["user key mention", `hi @${KEY}!`, [text("hi "), { kind: "userMention", key: KEY }, text("!")]],
    ["31 characters are no key", `@${"a".repeat(31)}`, [text(`@${"a".repeat(31)}`)]],
    ["everyone in any case", "@EveryOne go", [{ kind: "everyone" }, text(" go")]],
    ["not after a letter", "mail@everyone", [text("mail@everyone")]],
    ["not before a letter", "@everyones", [text("@everyones")]],
    ["role, longest name first", "@night owls and @night", [
      { kind: "roleMention", role: roles[2]! }, text(" and "), { kind: "roleMention", role: roles[3]! },
    ]],
    ["role with metacharacters", "ping @C++ (dev)* now", [text("ping "), { kind: "roleMention", role: roles[1]! }, text(" now")]],
    ["bot with a dash", "@helper-bot help", [{ kind: "botMention", bot: bots[0]! }, text(" help")]],
    ["markdown link", "[docs](https://example.org/a)", [{ kind: "labelledLink", url: "https://example.org/a", label: "docs" }]],
    ["blank label stays an address", "[ ](https://example.org/)", [text("[ ]("), link("https://example.org/"), text(")")]],
    ["media link is not labelled", "[cat](https://x.org/c.png)", [text("[cat]("), link("https://x.org/c.png", "picture"), text(")")]],
    ["javascript: link stays text", "[x](javascript:alert(1))", [text("[x](javascript:alert(1))")]],
    ["angle brackets make an autolink", "go <https://a.org/x> now", [text("go "), link("https://a.org/x"), text(" now")]],
    ["bare address stops at a bracket", "go https://a.org/x>now", [text("go "), link("https://a.org/x"), text(">now")]],
    ["autolinked picture", "<https://a.org/p.png>", [link("https://a.org/p.png", "picture")]],
    ["picture with query", "https://a.org/p.JPG?w=2", [link("https://a.org/p.JPG?w=2", "picture")]],
    ["video", "https://a.org/v.webm", [link("https://a.org/v.webm", "video")]],
    ["youtube", "https://youtu.be/dQw4w9WgXcQ", [link("https://youtu.be/dQw4w9WgXcQ", "youtube")]],
    ["spotify", "https://open.spotify.com/intl-de/track/6rqhFgbbKwnb9MLmUQDhG6", [
      link("https://open.spotify.com/intl-de/track/6rqhFgbbKwnb9MLmUQDhG6", "spotify"),
    ]],
    ["github", "https://github.com/acme/tool", [link("https://github.com/acme/tool", "github")]],
    ["timestamp and emoji tokens", "at <t:1700000000:R> :wave:", [
      text("at "), { kind: "timestamp", seconds: "1700000000", style: "R", raw: "<t:1700000000:R>" }, text(" "),
      { kind: "emoji", name: "wave", raw: ":wave:" },
    ]],
    ["13 digits are no timestamp", "<t:1234567890123>", [text("<t:1234567890123>")]],
    ["upper-case emoji name is text", ":Wave:", [text(":Wave:")]],
    ["HTML stays text", "<img src=x onerror=alert(1)>", [text("<img src=x onerror=alert(1)>")]],
    ["markdown text is one piece", "**bold**\nnext", [text("**bold**\nnext")]],
    ["bidi override is ordinary text", "abc\u202Eevil", [text("abc\u202Eevil")]],
  ])("%s", (_name, input, expected) => {
    expect(tokenize(input, { roles, bots })).toEqual(expected);
  });

  test("direct messages: no mentions, media as plain links, GitHub kept", () => {
    expect(tokenize(`@everyone @${KEY} https://a.org/p.png https://youtu.be/dQw4w9WgXcQ https://github.com/a/b`, { directMessage: true })).toEqual([
      text(`@everyone @${KEY} `), link("https://a.org/p.png"), text(" "), link("https://youtu.be/dQw4w9WgXcQ"), text(" "),
      link("https://github.com/a/b", "github"),
    ]);
  });

  test("hostile names and input never throw", () => {
    const hostile = ["(", "[", "\\", "*", "?", "a{2", "|", "$", "^", ".*", "-", "/", "\u202E", "(?<x>", "\\u{"];
    const context = { roles: hostile.map((name, i) => ({ id: String(i), name })), bots: [{ id: "b", name: ")(" }] };
    for (const name of hostile) {
      expect(tokenize(`@${name} x`, context)[0]).toEqual({ kind: "roleMention", role: expect.objectContaining({ name }) });
    }
    const inputs = ["`", "```", "[", "[](", "<t:", "::", "@", "https://", "\u0000\u202E<script>", "x".repeat(10_000)];
    for (const input of inputs) expect(() => tokenize(input, context)).not.toThrow();
  });

  test("escapeRegExp makes every name literal under the unicode flag", () => {
    for (const name of ["a-b", "c++", "(x)", "[y]", "{2}", "a|b", "\\d", "/s/"]) {
      expect(new RegExp(`^${escapeRegExp(name)}$`, "u").test(name)).toBe(true);
    }
  });

  test("mentions in code spans do not count", () => {
    const found = mentionsIn(tokenize("`@everyone` `@mods`", { roles }));
    expect(found.everyone).toBe(false);
    expect(found.roleNames.size).toBe(0);
    const live = mentionsIn(tokenize("@everyone @MODS", { roles }));
    expect(live.everyone).toBe(true);
    expect([...live.roleNames]).toEqual(["mods"]);
  });
});

describe("classifyUrl", () => {
  test.each([
    ["https://a.org/x.webp", "picture"],
    ["https://a.org/x.gif?x=1", "picture"],
    ["https://a.org/x.png#frag", "link"],
    ["https://a.org/x.mp4", "video"],
    ["https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=30", "youtube"],
    ["https://m.youtube.com/shorts/dQw4w9WgXcQ", "youtube"],
    ["https://music.youtube.com/embed/dQw4w9WgXcQ", "youtube"],
    ["https://www.youtube.com/watch?v=short", "link"],
    ["https://youtube.com.evil.org/watch?v=dQw4w9WgXcQ", "link"],
    ["https://play.spotify.com/album/6rqhFgbbKwnb9MLmUQDhG6", "spotify"],
    ["https://open.spotify.com/intl-pt-BR/show/6rqhFgbbKwnb9MLmUQDhG6", "spotify"],
    ["https://open.spotify.com/user/6rqhFgbbKwnb9MLmUQDhG6", "link"],
    ["https://github.com/acme/tool/issues/1234567890", "link"],
    ["https://github.com/settings/profile", "link"],
    ["https://example.org/", "link"],
  ])("%s is %s", (url, expected) => {
    expect(classifyUrl(url)).toBe(expected);
  });
});
