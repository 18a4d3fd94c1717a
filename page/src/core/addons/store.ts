// Installed add-ons, kept in local storage. Every change writes the whole list first and
// takes effect in memory only when that write succeeded.
import { isCompatible, parseAddonText, validateAddon, type Addon } from "./manifest";
import { addonTrust, type AddonTrust, type TrustedKeys } from "./trust";

export const EXTENSIONS_KEY = "lumetta-extensions";
export const MAX_INSTALLED = 50;

interface StoredItem {
  addon: Addon;
  installedAt: number;
  enabled: boolean;
}

export interface InstalledAddon extends StoredItem {
  trust: AddonTrust;
  keyId: string | null;
}

export type PreviewResult =
  | {
      ok: true;
      addon: Addon;
      trust: AddonTrust;
      keyId: string | null;
      compatible: boolean;
      existing?: { version: string; enabled: boolean };
    }
  | { ok: false; errors: string[] };

export type InstallResult = { ok: true; id: string; replaced: boolean; trust: AddonTrust } | { ok: false; errors: string[] };

interface TrustOptions {
  trusted?: TrustedKeys;
}

let items: StoredItem[] | null = null;
let listing: InstalledAddon[] = [];
const listeners = new Set<() => void>();

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

function readStored(): StoredItem[] {
  let parsed: unknown;
  try {
    const text = storage()?.getItem(EXTENSIONS_KEY);
    if (!text) return [];
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  const stored = (parsed as { items?: unknown } | null)?.items;
  if (!Array.isArray(stored)) return [];
  const result: StoredItem[] = [];
  const seen = new Set<string>();
  for (const entry of stored.slice(0, MAX_INSTALLED)) {
    if (typeof entry !== "object" || entry === null) continue;
    const raw = entry as Record<string, unknown>;
    const checked = validateAddon(raw.addon);
    if (!checked.ok || seen.has(checked.addon.id)) continue;
    seen.add(checked.addon.id);
    result.push({
      addon: checked.addon,
      installedAt: typeof raw.installedAt === "number" ? raw.installedAt : 0,
      enabled: raw.enabled === true,
    });
  }
  return oneEnabledPerKind(result);
}

// The first enabled item of each kind, in stored order, stays on.
function oneEnabledPerKind(list: StoredItem[]): StoredItem[] {
  const kinds = new Set<string>();
  return list.map((item) => {
    if (!item.enabled) return item;
    if (kinds.has(item.addon.kind)) return { ...item, enabled: false };
    kinds.add(item.addon.kind);
    return item;
  });
}

function buildListing(list: StoredItem[]): InstalledAddon[] {
  return list
    .map((item) => ({ ...item, trust: addonTrust(item.addon), keyId: item.addon.signature?.keyId ?? null }))
    .sort((a, b) => a.addon.name.localeCompare(b.addon.name));
}

function current(): StoredItem[] {
  if (items === null) {
    items = readStored();
    listing = buildListing(items);
  }
  return items;
}

function save(list: StoredItem[]): boolean {
  const store = storage();
  if (!store) return false;
  try {
    store.setItem(EXTENSIONS_KEY, JSON.stringify({ v: 1, items: list }));
  } catch {
    return false;
  }
  items = list;
  listing = buildListing(list);
  for (const listener of [...listeners]) listener();
  return true;
}

export function getInstalled(): InstalledAddon[] {
  current();
  return listing;
}

export function subscribeExtensions(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function previewAddon(text: string, options: { appVersion?: string | null } & TrustOptions = {}): PreviewResult {
  const parsed = parseAddonText(text);
  if (!parsed.ok) return parsed;
  const { addon } = parsed;
  const installed = current().find((item) => item.addon.id === addon.id);
  return {
    ok: true,
    addon,
    trust: addonTrust(addon, options.trusted),
    keyId: addon.signature?.keyId ?? null,
    compatible: isCompatible(addon, options.appVersion),
    ...(installed ? { existing: { version: installed.addon.version, enabled: installed.enabled } } : {}),
  };
}

export function installAddon(
  candidate: Addon,
  options: { enable?: boolean; appVersion?: string | null; now?: number } & TrustOptions = {},
): InstallResult {
  const checked = validateAddon(candidate);
  if (!checked.ok) return checked;
  const addon = checked.addon;
  const trust = addonTrust(addon, options.trusted);
  if (trust === "invalid") {
    return {
      ok: false,
      errors: ["The signature does not match: this file was changed after it was signed. It was not installed."],
    };
  }
  if (!isCompatible(addon, options.appVersion)) {
    return {
      ok: false,
      errors: [`This add-on needs Lumetta ${addon.engines!.lumetta} or newer. Update Lumetta first.`],
    };
  }
  const list = current();
  const index = list.findIndex((item) => item.addon.id === addon.id);
  if (index < 0 && list.length >= MAX_INSTALLED) {
    return { ok: false, errors: [`You can have at most ${MAX_INSTALLED} add-ons installed`] };
  }
  const enabled = options.enable === true || (index >= 0 && list[index].enabled);
  const item: StoredItem = { addon, installedAt: options.now ?? Date.now(), enabled };
  let next = index >= 0 ? list.map((old, i) => (i === index ? item : old)) : [...list, item];
  if (enabled) next = switchOffOthers(next, addon);
  if (!save(next)) return { ok: false, errors: ["Could not save it: this device's storage is full or unavailable"] };
  return { ok: true, id: addon.id, replaced: index >= 0, trust };
}

function switchOffOthers(list: StoredItem[], kept: Addon): StoredItem[] {
  return list.map((item) =>
    item.enabled && item.addon.kind === kept.kind && item.addon.id !== kept.id ? { ...item, enabled: false } : item,
  );
}

export function removeAddon(id: string): boolean {
  const list = current();
  if (!list.some((item) => item.addon.id === id)) return false;
  return save(list.filter((item) => item.addon.id !== id));
}

export function setAddonEnabled(id: string, on: boolean): boolean {
  const list = current();
  const target = list.find((item) => item.addon.id === id);
  if (!target) return false;
  let next = list.map((item) => (item === target ? { ...item, enabled: on } : item));
  if (on) next = switchOffOthers(next, target.addon);
  return save(next);
}
