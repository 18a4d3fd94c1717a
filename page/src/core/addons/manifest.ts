// The add-on file format (format 1) and its validation. An add-on is data only; what
// validation returns is the one normalised form that is stored, signed and applied.
import { contrastRatio } from "./contrast";

export const MAX_ADDON_BYTES = 1_000_000;

export const THEME_COLOR_KEYS = ["background", "surface", "text", "mutedText", "border", "accent"] as const;
export type ThemeColorKey = (typeof THEME_COLOR_KEYS)[number];
export type ThemeColors = Record<ThemeColorKey, string>;

export interface AddonTheme {
  base: "dark";
  colors: ThemeColors;
}

export interface AddonSignature {
  keyId: string;
  sig: string;
}

export interface Addon {
  format: 1;
  id: string;
  name: string;
  version: string;
  kind: "theme";
  publisher: { name: string; url?: string };
  description: string;
  license: string;
  permissions: [];
  engines?: { lumetta: string };
  theme?: AddonTheme;
  signature?: AddonSignature;
}

export type AddonValidation = { ok: true; addon: Addon } | { ok: false; errors: string[] };

const TOP_LEVEL_KEYS = [
  "format",
  "id",
  "name",
  "version",
  "kind",
  "publisher",
  "description",
  "license",
  "engines",
  "permissions",
  "theme",
  "signature",
];

const VERSION_RE = /^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(?:-[0-9A-Za-z.-]+)?(?:\+[0-9A-Za-z.-]+)?$/;
const ID_RE = /^[a-z0-9]+(?:[.-][a-z0-9]+)*$/;
const LICENSE_RE = /^[A-Za-z0-9.+\- ]+$/;
const HTTPS_RE = /^https:\/\/[^\s/]+(?:\/\S*)?$/;
const COLOR_RE = /^#[0-9a-fA-F]{6}$/;
const KEY_ID_RE = /^[a-z0-9-]{1,40}$/;
const SIG_RE = /^[A-Za-z0-9+/]+={0,2}$/;
// Control characters, and the line/paragraph separators and bidirectional overrides that
// can make a name display as something other than what it is.
const FORBIDDEN_RE = /[\u0000-\u001f\u007f\u2028\u2029\u202a-\u202e\u2066-\u2069]/;
const FORBIDDEN_EXCEPT_LF_RE = /[\u0000-\u0009\u000b-\u001f\u007f\u2028\u2029\u202a-\u202e\u2066-\u2069]/;

const CONTRAST_CHECKS: { label: string; fg: ThemeColorKey; bg: ThemeColorKey; min: number }[] = [
  { label: "Text on background", fg: "text", bg: "background", min: 4.5 },
  { label: "Text on surface", fg: "text", bg: "surface", min: 4.5 },
  { label: "Muted text on background", fg: "mutedText", bg: "background", min: 3 },
  { label: "Accent on background", fg: "accent", bg: "background", min: 3 },
];

type Json = Record<string, unknown>;

function isObject(value: unknown): value is Json {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function jsonOf(value: unknown): string {
  return JSON.stringify(value) ?? String(value);
}

export function isVersionText(value: unknown): value is string {
  return typeof value === "string" && value.length <= 64 && VERSION_RE.test(value);
}

class Errors {
  readonly list: string[] = [];
  add(message: string) {
    if (!this.list.includes(message)) this.list.push(message);
  }
  unknownKeys(object: Json, allowed: readonly string[], where?: string) {
    for (const key of Object.keys(object)) {
      if (!allowed.includes(key)) this.add(`Unknown field ${JSON.stringify(key)}${where ? ` in ${where}` : ""}`);
    }
  }
}

interface TextRule {
  label: string;
  min: number;
  max: number;
  lineFeeds?: boolean;
}

// The rules every text field shares; answers the trimmed text, or null when it is not text.
function checkText(errors: Errors, value: unknown, rule: TextRule): string | null {
  if (typeof value !== "string") {
    errors.add(`${rule.label} must be text`);
    return null;
  }
  const text = value.trim();
  if (text.length < rule.min) errors.add(`${rule.label} is required`);
  else if (text.length > rule.max) errors.add(`${rule.label} is longer than ${rule.max} characters`);
  if ((rule.lineFeeds ? FORBIDDEN_EXCEPT_LF_RE : FORBIDDEN_RE).test(text)) {
    errors.add(`${rule.label} has characters that are not allowed`);
  }
  return text;
}

function checkTheme(errors: Errors, value: unknown): AddonTheme | undefined {
  if (!isObject(value)) {
    errors.add('theme is required for kind "theme"');
    return undefined;
  }
  errors.unknownKeys(value, ["base", "colors"], "theme");
  if (value.base !== "dark" && value.base !== "light") errors.add('theme.base must be "dark" or "light"');
  else if (value.base === "light") {
    errors.add(
      "Light themes are not supported yet: parts of the app use fixed dark colours, so a light theme would be unreadable in places",
    );
  }
  const colors = value.colors;
  if (!isObject(colors)) {
    errors.add("theme.colors is required");
    return undefined;
  }
  errors.unknownKeys(colors, THEME_COLOR_KEYS, "theme.colors");
  const normalised = {} as ThemeColors;
  let colourFailed = false;
  for (const key of THEME_COLOR_KEYS) {
    const colour = colors[key];
    if (typeof colour !== "string" || !COLOR_RE.test(colour)) {
      errors.add(`theme.colors.${key} must be a colour like #1a2b3c`);
      colourFailed = true;
    } else normalised[key] = colour.toLowerCase();
  }
  if (colourFailed) return undefined;
  for (const check of CONTRAST_CHECKS) {
    const ratio = contrastRatio(normalised[check.fg], normalised[check.bg]);
    if (ratio < check.min) {
      errors.add(`${check.label} contrast is ${ratio.toFixed(1)}:1, at least ${check.min}:1 is needed`);
    }
  }
  return { base: "dark", colors: normalised };
}

function checkSignature(errors: Errors, value: unknown): AddonSignature | undefined {
  if (!isObject(value)) {
    errors.add("signature must be an object");
    return undefined;
  }
  errors.unknownKeys(value, ["keyId", "sig"], "signature");
  const { keyId, sig } = value;
  if (typeof keyId !== "string" || !KEY_ID_RE.test(keyId)) {
    errors.add("signature.keyId is not valid");
    return undefined;
  }
  if (typeof sig !== "string" || sig.length !== 88 || !SIG_RE.test(sig)) {
    errors.add("signature.sig is not a valid signature");
    return undefined;
  }
  return { keyId, sig };
}

export function validateAddon(value: unknown): AddonValidation {
  if (!isObject(value)) return { ok: false, errors: ["The file is not an add-on (expected a JSON object)"] };
  const errors = new Errors();
  errors.unknownKeys(value, TOP_LEVEL_KEYS);

  if (value.format !== 1) {
    errors.add(
      typeof value.format === "number" && value.format > 1
        ? "This add-on needs a newer Lumetta"
        : `Unsupported format ${jsonOf(value.format)}`,
    );
  }

  const id = checkText(errors, value.id, { label: "id", min: 3, max: 64 });
  if (id && !(ID_RE.test(id) && id.includes("."))) {
    errors.add("id must look like publisher.name (lower-case letters, digits, dots and dashes)");
  }
  const name = checkText(errors, value.name, { label: "name", min: 1, max: 60 });
  const description = checkText(errors, value.description, {
    label: "description",
    min: 0,
    max: 400,
    lineFeeds: true,
  });

  if (value.license === undefined) errors.add("license is required");
  const license = checkText(errors, value.license, { label: "license", min: 1, max: 40 });
  if (license && !LICENSE_RE.test(license)) errors.add("license has characters that are not allowed");

  const version = typeof value.version === "string" ? value.version.trim() : value.version;
  if (!isVersionText(version)) errors.add("version must look like 1.2.3");

  if (value.kind !== "theme") errors.add(`Unsupported kind ${jsonOf(value.kind)} (this Lumetta knows: theme)`);

  let publisher: Addon["publisher"] | undefined;
  if (!isObject(value.publisher)) errors.add("publisher is required");
  else {
    errors.unknownKeys(value.publisher, ["name", "url"], "publisher");
    const publisherName = checkText(errors, value.publisher.name, { label: "publisher.name", min: 1, max: 60 });
    publisher = { name: publisherName ?? "" };
    if (value.publisher.url !== undefined) {
      const url = checkText(errors, value.publisher.url, { label: "publisher.url", min: 1, max: 200 });
      if (url && !HTTPS_RE.test(url)) errors.add("publisher.url must be an https address");
      if (url !== null) publisher.url = url;
    }
  }

  let engines: Addon["engines"];
  if (value.engines !== undefined) {
    if (!isObject(value.engines)) errors.add("engines must be an object");
    else {
      errors.unknownKeys(value.engines, ["lumetta"], "engines");
      const lumetta = value.engines.lumetta;
      if (!isVersionText(lumetta)) errors.add("engines.lumetta must look like 4.6.0");
      else engines = { lumetta };
    }
  }

  if (!Array.isArray(value.permissions)) errors.add("permissions must be a list (an empty one for a theme)");
  else if (value.permissions.length > 0) errors.add("A theme is data only and cannot ask for permissions");

  let theme: AddonTheme | undefined;
  if (value.kind === "theme") theme = checkTheme(errors, value.theme);
  else if (value.theme !== undefined) errors.add('theme is only for kind "theme"');

  const signature = value.signature === undefined ? undefined : checkSignature(errors, value.signature);

  if (errors.list.length > 0) return { ok: false, errors: errors.list };
  const addon: Addon = {
    format: 1,
    id: id!,
    name: name!,
    version: version as string,
    kind: "theme",
    publisher: publisher!,
    description: description!,
    license: license!,
    permissions: [],
  };
  if (engines) addon.engines = engines;
  if (theme) addon.theme = theme;
  if (signature) addon.signature = signature;
  return { ok: true, addon };
}

function utf8Length(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        bytes += 4;
        i++;
      } else bytes += 3;
    } else bytes += 3;
  }
  return bytes;
}

export function parseAddonText(text: string): AddonValidation {
  const bytes = utf8Length(text);
  if (bytes > MAX_ADDON_BYTES) {
    return { ok: false, errors: [`The file is ${Math.round(bytes / 1000)} KB; add-ons can be at most 1000 KB`] };
  }
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { ok: false, errors: ["The file is not valid JSON"] };
  }
  return validateAddon(value);
}

function versionParts(version: string): [number, number, number] {
  const match = VERSION_RE.exec(version)!;
  return [Number(match[1]), Number(match[2]), Number(match[3])];
}

// Pre-release and build parts are ignored: only major, minor and patch decide.
export function compareVersions(a: string, b: string): number {
  const pa = versionParts(a);
  const pb = versionParts(b);
  for (let i = 0; i < 3; i++) if (pa[i] !== pb[i]) return pa[i] < pb[i] ? -1 : 1;
  return 0;
}

export function isCompatible(addon: Pick<Addon, "engines">, programVersion?: string | null): boolean {
  const needed = addon.engines?.lumetta;
  if (!needed || !programVersion || !isVersionText(programVersion) || !isVersionText(needed)) return true;
  return compareVersions(needed, programVersion) <= 0;
}
