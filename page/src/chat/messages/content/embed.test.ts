import { describe, expect, test } from "vitest";
import { discordPicture, normalizeEmbed, splitDescription } from "./embed";

const HOSTS = ["cdn.discordapp.com", "media.discordapp.net"];
const pic = (n: number) => `https://cdn.discordapp.com/attachments/123456/654321/p${n}.png`;

describe("normalizeEmbed", () => {
  test.each<[string, unknown, unknown]>([
    ["not an object", "text", null],
    ["an array", [{ title: "x" }], null],
    ["only a footer", { footer: "f" }, null],
    ["blank title", { title: "   " }, null],
    ["trimmed and cut", { title: `  ${"t".repeat(250)} `, kicker: "k".repeat(90) }, { title: "t".repeat(200), kicker: "k".repeat(80) }],
    ["unknown status", { title: "x", status: "fatal" }, { status: "neutral" }],
    ["known status", { title: "x", status: "danger" }, { status: "danger" }],
    ["javascript url dropped", { title: "x", url: "javascript:alert(1)" }, { url: undefined }],
    ["long url dropped", { title: "x", url: `https://a.org/${"x".repeat(490)}` }, { url: undefined }],
    ["https url kept", { title: "x", url: "https://a.org/" }, { url: "https://a.org/" }],
  ])("%s", (_name, raw, expected) => {
    const embed = normalizeEmbed(raw);
    if (expected === null) expect(embed).toBeNull();
    else expect(embed).toMatchObject(expected as object);
  });

  test("fields: at most 6, both parts needed, cut to their limits", () => {
    const fields = [
      { name: "", value: "v" },
      { name: "n", value: " " },
      ...Array.from({ length: 8 }, (_, i) => ({ name: `${i}${"n".repeat(50)}`, value: "v".repeat(300) })),
    ];
    const embed = normalizeEmbed({ fields })!;
    expect(embed.fields).toHaveLength(6);
    expect(embed.fields[0]!.name).toHaveLength(40);
    expect(embed.fields[0]!.value).toHaveLength(200);
  });
});

describe("CDN pictures in descriptions", () => {
  test.each([
    [pic(1), true],
    ["https://media.discordapp.net/attachments/12345/67890/a.webp", true],
    ["http://cdn.discordapp.com/attachments/123456/654321/p.png", false],
    ["https://user@cdn.discordapp.com/attachments/123456/654321/p.png", false],
    ["https://cdn.discordapp.com:8443/attachments/123456/654321/p.png", false],
    ["https://cdn.discordapp.com/attachments/1234/654321/p.png", false],
    ["https://cdn.discordapp.com/attachments/123456/654321/p.svg", false],
    ["https://cdn.discordapp.com/other/123456/654321/p.png", false],
    ["https://evil.org/attachments/123456/654321/p.png", false],
  ])("%s", (word, expected) => {
    expect(discordPicture(word, HOSTS) !== null).toBe(expected);
  });

  test("up to 4 distinct pictures leave the text", () => {
    const words = ["look", pic(1), pic(1), pic(2), pic(3), pic(4), pic(5), "end"].join(" ");
    const { text, pictures } = splitDescription(words, HOSTS);
    expect(pictures).toEqual([pic(1), pic(2), pic(3), pic(4)]);
    expect(text).toBe(`look ${pic(5)} end`);
  });
});
