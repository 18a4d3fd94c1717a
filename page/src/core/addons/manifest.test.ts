import { describe, expect, it } from "vitest";
import { isCompatible, MAX_ADDON_BYTES, parseAddonText, validateAddon, type Addon } from "./manifest";
import { themeManifest } from "./testFixtures";

const colors = (themeManifest().theme as { colors: Record<string, string> }).colors;
const withColors = (patch: Record<string, string>) =>
  themeManifest({ theme: { base: "dark", colors: { ...colors, ...patch } } });

function errorsOf(value: unknown): string[] {
  const result = validateAddon(value);
  return result.ok ? [] : result.errors;
}

describe("validateAddon", () => {
  it("accepts a complete theme and returns its normalised form", () => {
    const result = validateAddon(
      themeManifest({
        name: "  Midnight  ",
        engines: { lumetta: "4.6.0" },
        theme: { base: "dark", colors: { ...colors, accent: "#5B8CFF" } },
      }),
    );
    expect(result).toEqual({
      ok: true,
      addon: {
        format: 1,
        id: "acme.midnight",
        name: "Midnight",
        version: "1.0.0",
        kind: "theme",
        publisher: { name: "Acme", url: "https://acme.example/themes" },
        description: "A dark theme",
        license: "MIT",
        permissions: [],
        engines: { lumetta: "4.6.0" },
        theme: { base: "dark", colors: { ...colors, accent: "#5b8cff" } },
      },
    });
  });

  it.each([
    ["an array", []],
    ["null", null],
    ["text", "theme"],
  ])("refuses %s at once", (_what, value) => {
    expect(errorsOf(value)).toEqual(["The file is not an add-on (expected a JSON object)"]);
  });

  // One line per rule: the manifest change and the one message it must produce.
  const cases: [string, Record<string, unknown>, string | string[]][] = [
    ["unknown top-level key", { homepage: "https://x.example" }, 'Unknown field "homepage"'],
    ["format 2", { format: 2 }, "This add-on needs a newer Lumetta"],
    ["format as text", { format: "1" }, 'Unsupported format "1"'],
    ["format 0", { format: 0 }, "Unsupported format 0"],
    ["id without a dot", { id: "mytheme" }, "id must look like publisher.name (lower-case letters, digits, dots and dashes)"],
    ["id in upper case", { id: "Acme.dark" }, "id must look like publisher.name (lower-case letters, digits, dots and dashes)"],
    ["id with a double dot", { id: "acme..dark" }, "id must look like publisher.name (lower-case letters, digits, dots and dashes)"],
    ["id too short", { id: "a." }, ["id is required", "id must look like publisher.name (lower-case letters, digits, dots and dashes)"]],
    ["id too long", { id: `acme.${"a".repeat(60)}` }, "id is longer than 64 characters"],
    ["id not text", { id: 7 }, "id must be text"],
    ["name empty", { name: "   " }, "name is required"],
    ["name too long", { name: "n".repeat(61) }, "name is longer than 60 characters"],
    ["name with a bidi override", { name: "Mid\u202enight" }, "name has characters that are not allowed"],
    ["name with a line feed", { name: "Mid\nnight" }, "name has characters that are not allowed"],
    ["name with DEL", { name: "Mid\u007fnight" }, "name has characters that are not allowed"],
    ["name with an isolate", { name: "Mid\u2066night" }, "name has characters that are not allowed"],
    ["name with a line separator", { name: "Mid\u2028night" }, "name has characters that are not allowed"],
    ["description missing", { description: undefined }, "description must be text"],
    ["description too long", { description: "d".repeat(401) }, "description is longer than 400 characters"],
    ["description with a carriage return", { description: "a\r\nb" }, "description has characters that are not allowed"],
    ["license too long", { license: "L".repeat(41) }, "license is longer than 40 characters"],
    ["license with a slash", { license: "MIT/X11" }, "license has characters that are not allowed"],
    ["version with a leading zero", { version: "1.02.3" }, "version must look like 1.2.3"],
    ["version of two parts", { version: "1.2" }, "version must look like 1.2.3"],
    ["version too long", { version: `1.0.0-${"a".repeat(59)}` }, "version must look like 1.2.3"],
    ["version not text", { version: 1 }, "version must look like 1.2.3"],
    ["unknown kind", { kind: "script", theme: undefined }, 'Unsupported kind "script" (this Lumetta knows: theme)'],
    ["publisher missing", { publisher: undefined }, "publisher is required"],
    ["publisher as a list", { publisher: ["Acme"] }, "publisher is required"],
    ["publisher extra key", { publisher: { name: "Acme", email: "a@b" } }, 'Unknown field "email" in publisher'],
    ["publisher name empty", { publisher: { name: "" } }, "publisher.name is required"],
    ["publisher url over http", { publisher: { name: "Acme", url: "http://acme.example" } }, "publisher.url must be an https address"],
    ["publisher url with a space", { publisher: { name: "Acme", url: "https://acme.example/a b" } }, "publisher.url must be an https address"],
    ["publisher url too long", { publisher: { name: "Acme", url: `https://a.example/${"p".repeat(190)}` } }, "publisher.url is longer than 200 characters"],
    ["publisher url not text", { publisher: { name: "Acme", url: null } }, "publisher.url must be text"],
    ["engines as text", { engines: "4.6.0" }, "engines must be an object"],
    ["engines extra key", { engines: { lumetta: "4.6.0", node: "20" } }, 'Unknown field "node" in engines'],
    ["engines version bad", { engines: { lumetta: "4.6" } }, "engines.lumetta must look like 4.6.0"],
    ["permissions missing", { permissions: undefined }, "permissions must be a list (an empty one for a theme)"],
    ["permissions asked", { permissions: ["network"] }, "A theme is data only and cannot ask for permissions"],
    ["theme missing", { theme: undefined }, 'theme is required for kind "theme"'],
    ["theme extra key", { theme: { base: "dark", colors, fonts: [] } }, 'Unknown field "fonts" in theme'],
    ["theme base unknown", { theme: { base: "blue", colors } }, 'theme.base must be "dark" or "light"'],
    [
      "theme base light",
      { theme: { base: "light", colors } },
      "Light themes are not supported yet: parts of the app use fixed dark colours, so a light theme would be unreadable in places",
    ],
    ["theme colors missing", { theme: { base: "dark" } }, "theme.colors is required"],
    ["theme colour extra key", { theme: { base: "dark", colors: { ...colors, link: "#0000ff" } } }, 'Unknown field "link" in theme.colors'],
    ["theme colour short", withColors({ border: "#333" }), "theme.colors.border must be a colour like #1a2b3c"],
    [
      "text on background and surface",
      withColors({ text: "#333333" }),
      ["Text on background contrast is 1.5:1, at least 4.5:1 is needed", "Text on surface contrast is 1.3:1, at least 4.5:1 is needed"],
    ],
    ["text on surface", withColors({ surface: "#888888" }), "Text on surface contrast is 3.1:1, at least 4.5:1 is needed"],
    ["muted text on background", withColors({ mutedText: "#444444" }), "Muted text on background contrast is 1.9:1, at least 3:1 is needed"],
    ["accent on background", withColors({ accent: "#222288" }), "Accent on background contrast is 1.5:1, at least 3:1 is needed"],
    ["signature as text", { signature: "abc" }, "signature must be an object"],
    ["signature extra key", { signature: { keyId: "k", sig: "A".repeat(86) + "==", alg: "ed25519" } }, 'Unknown field "alg" in signature'],
    ["signature key id upper case", { signature: { keyId: "Market", sig: "A".repeat(86) + "==" } }, "signature.keyId is not valid"],
    ["signature key id too long", { signature: { keyId: "k".repeat(41), sig: "A".repeat(86) + "==" } }, "signature.keyId is not valid"],
    ["signature too short", { signature: { keyId: "k", sig: "A".repeat(84) + "==" } }, "signature.sig is not a valid signature"],
    ["signature not base64", { signature: { keyId: "k", sig: "-".repeat(86) + "==" } }, "signature.sig is not a valid signature"],
  ];

  it.each(cases)("%s", (_what, patch, message) => {
    const errors = errorsOf(themeManifest(patch));
    expect(errors).toEqual(Array.isArray(message) ? message : [message]);
  });

  it("names the kind refusal and the misplaced theme together", () => {
    expect(errorsOf(themeManifest({ kind: "font" }))).toEqual([
      'Unsupported kind "font" (this Lumetta knows: theme)',
      'theme is only for kind "theme"',
    ]);
  });

  it("reports both missing-license messages", () => {
    expect(errorsOf(themeManifest({ license: undefined }))).toEqual(["license is required", "license must be text"]);
  });

  it("collects every failure at once", () => {
    const errors = errorsOf({ format: 1, homepage: "x", id: "mytheme", kind: "theme" });
    expect(errors).toEqual([
      'Unknown field "homepage"',
      "id must look like publisher.name (lower-case letters, digits, dots and dashes)",
      "name must be text",
      "description must be text",
      "license is required",
      "license must be text",
      "version must look like 1.2.3",
      "publisher is required",
      "permissions must be a list (an empty one for a theme)",
      'theme is required for kind "theme"',
    ]);
  });

  it.each([
    ["acme.dark-blue", true],
    ["acme.dark.v2", true],
    ["a1.b2", true],
    ["acme-dark", false],
    [".acme", false],
    ["acme.-dark", false],
  ])("id %s passes: %s", (id, passes) => {
    expect(validateAddon(themeManifest({ id })).ok).toBe(passes);
  });

  it.each([
    ["1.2.3-beta.1+build.7", true],
    ["0.0.0", true],
    ["1.2.3+sha", true],
    ["1.2.3-", false],
    ["01.2.3", false],
    ["1.2.3-be_ta", false],
  ])("version %s passes: %s", (version, passes) => {
    expect(validateAddon(themeManifest({ version })).ok).toBe(passes);
  });

  it("allows an empty description and line feeds in it", () => {
    expect(validateAddon(themeManifest({ description: "" })).ok).toBe(true);
    expect(validateAddon(themeManifest({ description: "one\ntwo" })).ok).toBe(true);
  });

  it("writes a ratio just under 4.5 as 4.5 and still fails it", () => {
    // White on #777777 is 4.478:1; on #767676 it is 4.542:1.
    const grey = (bg: string) => withColors({ text: "#ffffff", background: bg, surface: bg, mutedText: "#000000", accent: "#000000" });
    expect(errorsOf(grey("#777777"))).toEqual([
      "Text on background contrast is 4.5:1, at least 4.5:1 is needed",
      "Text on surface contrast is 4.5:1, at least 4.5:1 is needed",
    ]);
    expect(errorsOf(grey("#767676"))).toEqual([]);
  });

  it("keeps no key outside the table in the normalised form", () => {
    const result = validateAddon(themeManifest({ publisher: { name: " Acme " } }));
    expect(result.ok && result.addon.publisher).toEqual({ name: "Acme" });
    expect(result.ok && "signature" in result.addon).toBe(false);
  });
});

describe("parseAddonText", () => {
  it("takes a file of exactly the limit and refuses one byte more", () => {
    const body = JSON.stringify(themeManifest({ description: "" }));
    const padded = body + " ".repeat(MAX_ADDON_BYTES - body.length);
    expect(new TextEncoder().encode(padded).length).toBe(MAX_ADDON_BYTES);
    expect(parseAddonText(padded).ok).toBe(true);
    expect(parseAddonText(padded + " ")).toEqual({
      ok: false,
      errors: ["The file is 1000 KB; add-ons can be at most 1000 KB"],
    });
  });

  it("counts UTF-8 bytes, not characters", () => {
    expect(parseAddonText("€".repeat(400_000))).toEqual({
      ok: false,
      errors: ["The file is 1200 KB; add-ons can be at most 1000 KB"],
    });
    // Four bytes per astral character, counted once per surrogate pair.
    expect(parseAddonText("😀".repeat(250_001))).toEqual({
      ok: false,
      errors: ["The file is 1000 KB; add-ons can be at most 1000 KB"],
    });
  });

  it("refuses text that is not JSON and validates the rest", () => {
    expect(parseAddonText("{theme")).toEqual({ ok: false, errors: ["The file is not valid JSON"] });
    expect(parseAddonText("[]")).toEqual({ ok: false, errors: ["The file is not an add-on (expected a JSON object)"] });
    expect(parseAddonText(JSON.stringify(themeManifest())).ok).toBe(true);
  });
});

describe("isCompatible", () => {
  const needs = (lumetta?: string) => ({ engines: lumetta ? { lumetta } : undefined }) as Pick<Addon, "engines">;
  it.each([
    [needs("9.0.0"), "4.6.0", false],
    [needs("9.0.0"), undefined, true],
    [needs("9.0.0"), "not a version", true],
    [needs(), "1.0.0", true],
    [needs("4.6.0"), "4.6.0", true],
    [needs("4.6.1"), "4.6.0", false],
    [needs("4.10.0"), "4.9.9", false],
    [needs("4.6.0-beta"), "4.6.0", true],
    [needs("4.6.0"), "4.6.0-rc.1", true],
    [needs("4.5.9"), "4.12.0", true],
  ])("%o on %s → %s", (addon, version, expected) => {
    expect(isCompatible(addon, version)).toBe(expected);
  });
});
