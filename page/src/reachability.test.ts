// @vitest-environment node
// Every screen is reachable: each product module is imported, directly or through others,
// from the page's entry point. A module finished and mounted nowhere fails here.
import { readFileSync, readdirSync, statSync, existsSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { expect, test } from "vitest";

const SRC = __dirname;
const ENTRY = join(SRC, "main.tsx");

// Built and tested, waiting to be mounted. Each entry goes when its module is mounted.
const NOT_YET_MOUNTED = new Set<string>([
  // The card and the member pane draw activity lines of their own until they use this one.
  "chat/presence/ActivityLines.tsx",
  // A demonstration route ("/user/preview") that nothing in the application links to.
  "core/layout/UserDetailScreen.tsx",
]);

const isTestSupport = (path: string) =>
  /\.test\.tsx?$/.test(path) || /(^|\/)testing\//.test(path) || /(^|\/)test[A-Z][^/]*\.tsx?$/.test(path) || path.endsWith(".d.ts");

function productModules(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return productModules(path);
    return /\.tsx?$/.test(name) && !isTestSupport(relative(SRC, path)) ? [path] : [];
  });
}

function resolveImport(from: string, specifier: string): string | null {
  const base = join(dirname(from), specifier);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, "index.ts"), join(base, "index.tsx")]) {
    if (existsSync(candidate) && statSync(candidate).isFile() && /\.tsx?$/.test(candidate)) return candidate;
  }
  return null;
}

const ALL = "*";
// The names a statement's braces list, as exported by the other module ("a as b" takes a).
const listedNames = (braces: string) =>
  braces
    .split(",")
    .map((part) => part.trim().replace(/^type\s+/, "").split(/\s+as\s+/)[0]!.trim())
    .filter(Boolean);

interface Edges {
  /** What the module itself imports: the target and the names it uses there. */
  imports: [string, Set<string>][];
  /** Of those, the ones imported for their types only, which leave no code behind. */
  typeOnly: Set<string>;
  /** What it loads on first use (`import()`). */
  loaded: string[];
  /** What it passes on: the name others ask for, the target and the name there ("*": all). */
  reexports: [string, string, string][];
}

function edgesOf(file: string): Edges {
  const text = readFileSync(file, "utf8");
  const edges: Edges = { imports: [], typeOnly: new Set(), loaded: [], reexports: [] };
  const valued = new Set<string>();
  const add = (specifier: string, names: Set<string>) => {
    const target = resolveImport(file, specifier);
    if (target) edges.imports.push([target, names]);
  };
  for (const m of text.matchAll(/\bimport\s+(type\s+)?([^"';]*?)\s*from\s*["'](\.{1,2}\/[^"']+)["']/g)) {
    const clause = m[2]!;
    const target = resolveImport(file, m[3]!);
    if (target && m[1]) edges.typeOnly.add(target);
    else if (target) valued.add(target);
    const names = new Set<string>();
    const braces = /\{([^}]*)\}/.exec(clause);
    if (braces) listedNames(braces[1]!).forEach((n) => names.add(n));
    if (/\*\s+as\s+/.test(clause)) names.add(ALL);
    if (/^\s*[A-Za-z_$][\w$]*\s*(,|$)/.test(clause)) names.add("default");
    add(m[3]!, names);
  }
  valued.forEach((target) => edges.typeOnly.delete(target));
  for (const m of text.matchAll(/\bimport\s*["'](\.{1,2}\/[^"']+)["']/g)) add(m[1]!, new Set([ALL]));
  for (const m of text.matchAll(/\bimport\s*\(\s*["'](\.{1,2}\/[^"']+)["']\s*\)/g)) {
    const target = resolveImport(file, m[1]!);
    if (target) edges.loaded.push(target);
  }
  for (const m of text.matchAll(/\bexport\s+(?:type\s+)?\{([^}]*)\}\s*from\s*["'](\.{1,2}\/[^"']+)["']/g)) {
    const target = resolveImport(file, m[2]!);
    if (!target) continue;
    for (const part of m[1]!.split(",").map((p) => p.trim().replace(/^type\s+/, "")).filter(Boolean)) {
      const [inner, outer] = part.split(/\s+as\s+/).map((x) => x.trim());
      edges.reexports.push([outer ?? inner!, target, inner!]);
    }
  }
  for (const m of text.matchAll(/\bexport\s+\*\s+(?:as\s+(\w+)\s+)?from\s*["'](\.{1,2}\/[^"']+)["']/g)) {
    const target = resolveImport(file, m[2]!);
    if (target) edges.reexports.push([m[1] ?? ALL, target, ALL]);
  }
  return edges;
}

/** Modules reached from the entry; through a re-export only when one of its names is used. */
function reachableFrom(entry: string, { onFirstUse = true } = {}): Set<string> {
  const asked = new Map<string, Set<string>>();
  const cache = new Map<string, Edges>();
  const queue: [string, Set<string>][] = [[entry, new Set([ALL])]];
  while (queue.length > 0) {
    const [file, names] = queue.pop()!;
    const first = !asked.has(file);
    const known = asked.get(file) ?? new Set<string>();
    const fresh = new Set([...names].filter((n) => !known.has(n)));
    if (!first && fresh.size === 0) continue;
    fresh.forEach((n) => known.add(n));
    asked.set(file, known);
    const edges = cache.get(file) ?? edgesOf(file);
    cache.set(file, edges);
    if (first) for (const [target, used] of edges.imports) if (onFirstUse || !edges.typeOnly.has(target)) queue.push([target, used]);
    if (first && onFirstUse) for (const target of edges.loaded) queue.push([target, new Set([ALL])]);
    for (const [outer, target, inner] of edges.reexports) {
      if (outer === ALL) queue.push([target, fresh]);
      else if (fresh.has(ALL) || fresh.has(outer)) queue.push([target, new Set([inner])]);
    }
  }
  return new Set(asked.keys());
}

test("every product module is reachable from main.tsx", () => {
  const reachable = reachableFrom(ENTRY);
  const unreachable = productModules(SRC)
    .filter((path) => !reachable.has(path))
    .map((path) => relative(SRC, path))
    .filter((path) => !NOT_YET_MOUNTED.has(path))
    .sort();
  expect(unreachable).toEqual([]);
});

test("the list of modules waiting to be mounted holds only modules that exist and are still unreachable", () => {
  const reachable = reachableFrom(ENTRY);
  for (const path of NOT_YET_MOUNTED) {
    expect(existsSync(join(SRC, path)), path).toBe(true);
    expect(reachable.has(join(SRC, path)), `${path} is mounted now: take it off the list`).toBe(false);
  }
});

// What the first screen does not need loads when first used, so the page's first bundle stays
// small: these are never reached from the entry without an `import()` on the way.
const LOADED_ON_FIRST_USE = [
  "admin/LogBrowser.tsx",
  "admin/channelCreate/CreateChannelDialog.tsx",
  "admin/channelAccess/StoredChannelAccessDialog.tsx",
  "admin/serverSettings/ServerSettingsDialog.tsx",
  "admin/customEmoji/EmojiManager.tsx",
  "admin/joinRequests/JoinRequestsDialog.tsx",
  "admin/events/CreateEventDialog.tsx",
  "admin/events/UpcomingEventsDialog.tsx",
  "chat/settings/SettingsDialog.tsx",
  "chat/messages/content/Markdown.tsx",
  "chat/settings/ProfileCard.tsx",
  "chat/pickers/EmojiPicker.tsx",
  "chat/pickers/GifPicker.tsx",
  "chat/pickers/EmojiGrid.tsx",
  "chat/pickers/emojiData.ts",
  "chat/canvas/CanvasView.tsx",
  "chat/embed/EmbedView.tsx",
  "chat/watch/WatchView.tsx",
  "chat/directMessages/DmConversationView.tsx",
  "voice/views/VoiceChannelView.tsx",
  "voice/views/VoiceTuningPanel.tsx",
  "voice/views/WatchCameraTiles.tsx",
  "voice/views/MicProcessingDialog.tsx",
  "voice/call/clientEngine.ts",
  "voice/call/callSession.ts",
  "voice/call/VoiceCall.ts",
  "voice/views/VoiceConnectedPanel.tsx",
  "voice/views/VideoQualityRows.tsx",
  "chat/search/ServerSearchPanel.tsx",
  "chat/search/SearchPanel.tsx",
  "chat/messages/ImageViewer.tsx",
  "chat/canvas/pinToCanvas.ts",
  "core/bugReport/BugReportDialog.tsx",
  "core/addons/AddonSettings.tsx",
  "admin/moderation/ModerationDialogs.tsx",
  "chat/servers/AddServerDialog.tsx",
  "identity/pairing/LanPairingScreen.tsx",
];
const LOADED_PACKAGES = ["livekit-client", "react-markdown", "remark-gfm", "qrcode"];

test("the call client and the call, the voice room, the log browser, administration and moderation dialogs, the pickers, the search, the image viewer and markdown load on first use", () => {
  const first = reachableFrom(ENTRY, { onFirstUse: false });
  for (const path of LOADED_ON_FIRST_USE) {
    expect(existsSync(join(SRC, path)), path).toBe(true);
    expect(first.has(join(SRC, path)), `${path} is in the first bundle`).toBe(false);
  }
  const packageImport = new RegExp(`\\bfrom\\s*["'](${LOADED_PACKAGES.join("|")})["']`);
  const withPackages = [...first].filter((file) => packageImport.test(readFileSync(file, "utf8"))).map((file) => relative(SRC, file));
  expect(withPackages).toEqual([]);
});

// The bundler keeps a module in the first bundle when a module there imports it or passes it on,
// even by a name nobody uses there; only type-only re-exports leave nothing behind.
test("what loads on first use is not passed on by an index in the first bundle either", () => {
  const seen = new Set<string>([ENTRY]);
  const queue = [ENTRY];
  while (queue.length > 0) {
    const file = queue.pop()!;
    const edges = edgesOf(file);
    const valueReexports = [...readFileSync(file, "utf8").matchAll(/\bexport\s+(\{[^}]*\}|\*(?:\s+as\s+\w+)?)\s*from\s*["'](\.{1,2}\/[^"']+)["']/g)]
      .filter((m) => !/^\{\s*(type\s+[^,}]+\s*,?\s*)+\}$/.test(m[1]!))
      .map((m) => resolveImport(file, m[2]!));
    const targets = [...edges.imports.map(([target]) => target).filter((target) => !edges.typeOnly.has(target)), ...valueReexports];
    for (const target of targets) if (target && !seen.has(target)) seen.add(target), queue.push(target);
  }
  const kept = LOADED_ON_FIRST_USE.filter((path) => seen.has(join(SRC, path)));
  expect(kept).toEqual([]);
});
