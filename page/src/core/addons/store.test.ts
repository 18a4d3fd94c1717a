import { beforeEach, describe, expect, it, vi } from "vitest";
import { validateAddon, type Addon } from "./manifest";
import { signedAddon, testSigner, themeManifest } from "./testFixtures";

type StoreModule = typeof import("./store");

function theme(id: string, name = id, extra: Record<string, unknown> = {}): Addon {
  const result = validateAddon(themeManifest({ id, name, ...extra }));
  if (!result.ok) throw new Error(result.errors.join("; "));
  return result.addon;
}

function storeList(items: unknown[]) {
  localStorage.setItem("lumetta-extensions", JSON.stringify({ v: 1, items }));
}

function storedItems(): { addon: Addon; enabled: boolean; installedAt: number }[] {
  return JSON.parse(localStorage.getItem("lumetta-extensions")!).items;
}

async function freshStore(): Promise<StoreModule> {
  vi.resetModules();
  return import("./store");
}

beforeEach(() => {
  localStorage.clear();
  vi.unstubAllEnvs();
});

describe("loading", () => {
  it.each([
    ["missing", null],
    ["not JSON", "{oops"],
    ["without items", '{"v":1}'],
    ["items not a list", '{"v":1,"items":{}}'],
  ])("yields no add-ons when the stored list is %s", async (_what, text) => {
    if (text !== null) localStorage.setItem("lumetta-extensions", text);
    const store = await freshStore();
    expect(store.getInstalled()).toEqual([]);
  });

  it("skips bad and duplicate items, and keeps only the first 50", async () => {
    const items: unknown[] = [
      "text",
      { addon: { id: "broken" }, enabled: true },
      { addon: theme("acme.first"), installedAt: 5, enabled: "yes" },
      { addon: theme("acme.first", "Duplicate"), installedAt: 6, enabled: true },
    ];
    for (let i = 0; i < 60; i++) items.push({ addon: theme(`acme.t${i}`), installedAt: i, enabled: false });
    storeList(items);
    const store = await freshStore();
    const installed = store.getInstalled();
    // 50 stored items are looked at: 4 above and 46 of the generated ones; 2 of them are skipped.
    expect(installed).toHaveLength(47);
    const first = installed.find((item) => item.addon.id === "acme.first")!;
    expect(first).toMatchObject({ installedAt: 5, enabled: false, trust: "unsigned", keyId: null });
    expect(first.addon.name).toBe("acme.first");
    expect(installed.some((item) => item.addon.id === "acme.t46")).toBe(false);
  });

  it("keeps only the first enabled theme in stored order, sorted by name in the listing", async () => {
    storeList([
      { addon: theme("acme.zeta", "Zeta"), installedAt: 1, enabled: true },
      { addon: theme("acme.alpha", "Alpha"), installedAt: 2, enabled: true },
    ]);
    const store = await freshStore();
    expect(store.getInstalled().map((item) => [item.addon.name, item.enabled])).toEqual([
      ["Alpha", false],
      ["Zeta", true],
    ]);
  });

  it("lists the trust of a marketplace add-on with the configured key", async () => {
    const signer = testSigner();
    vi.stubEnv("VITE_LUMETTA_MARKETPLACE_KEY", signer.publicKeyB64);
    storeList([{ addon: signedAddon(signer, theme("acme.signed")), installedAt: 1, enabled: false }]);
    const store = await freshStore();
    expect(store.getInstalled()[0]).toMatchObject({ trust: "verified", keyId: "marketplace-1" });
  });
});

describe("installAddon", () => {
  it("appends a new add-on, saves it and notifies", async () => {
    const store = await freshStore();
    const listener = vi.fn();
    store.subscribeExtensions(listener);
    expect(store.installAddon(theme("acme.one"), { now: 42 })).toEqual({
      ok: true,
      id: "acme.one",
      replaced: false,
      trust: "unsigned",
    });
    expect(listener).toHaveBeenCalledTimes(1);
    expect(storedItems()).toEqual([{ addon: theme("acme.one"), installedAt: 42, enabled: false }]);
  });

  it("switches the other theme off when one is enabled, and keeps the state when replaced", async () => {
    const store = await freshStore();
    store.installAddon(theme("acme.one"), { enable: true });
    store.installAddon(theme("acme.two"), { enable: true });
    expect(storedItems().map((item) => item.enabled)).toEqual([false, true]);
    const update = store.installAddon(theme("acme.two", "acme.two", { version: "2.0.0" }));
    expect(update).toMatchObject({ ok: true, replaced: true });
    expect(storedItems().map((item) => [item.addon.id, item.addon.version, item.enabled])).toEqual([
      ["acme.one", "1.0.0", false],
      ["acme.two", "2.0.0", true],
    ]);
  });

  it("refuses a 51st add-on but allows replacing one of the 50", async () => {
    const store = await freshStore();
    for (let i = 0; i < 50; i++) expect(store.installAddon(theme(`acme.t${i}`)).ok).toBe(true);
    expect(store.installAddon(theme("acme.extra"))).toEqual({
      ok: false,
      errors: ["You can have at most 50 add-ons installed"],
    });
    expect(store.installAddon(theme("acme.t7", "Seven")).ok).toBe(true);
    expect(store.getInstalled()).toHaveLength(50);
  });

  it("refuses an add-on whose signature does not match, and one that needs a newer program", async () => {
    const signer = testSigner();
    const store = await freshStore();
    const tampered = { ...signedAddon(signer, theme("acme.signed")), name: "Edited" };
    expect(store.installAddon(tampered, { trusted: { [signer.keyId]: signer.publicKeyB64 } })).toEqual({
      ok: false,
      errors: ["The signature does not match: this file was changed after it was signed. It was not installed."],
    });
    const future = theme("acme.future", "Future", { engines: { lumetta: "9.0.0" } });
    expect(store.installAddon(future, { appVersion: "4.6.0" })).toEqual({
      ok: false,
      errors: ["This add-on needs Lumetta 9.0.0 or newer. Update Lumetta first."],
    });
    expect(store.installAddon(future).ok).toBe(true);
  });

  it("installs an add-on signed with an unknown key", async () => {
    const store = await freshStore();
    const other = testSigner("someone");
    expect(store.installAddon(signedAddon(other, theme("acme.other")))).toMatchObject({ ok: true, trust: "unknown-key" });
  });

  it("returns validation errors unchanged", async () => {
    const store = await freshStore();
    expect(store.installAddon({ ...theme("acme.one"), id: "nodot" })).toEqual({
      ok: false,
      errors: ["id must look like publisher.name (lower-case letters, digits, dots and dashes)"],
    });
  });

  it("changes nothing in memory when the storage is full", async () => {
    const store = await freshStore();
    store.installAddon(theme("acme.one"));
    const listener = vi.fn();
    store.subscribeExtensions(listener);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(store.installAddon(theme("acme.two"))).toEqual({
      ok: false,
      errors: ["Could not save it: this device's storage is full or unavailable"],
    });
    expect(store.setAddonEnabled("acme.one", true)).toBe(false);
    expect(store.removeAddon("acme.one")).toBe(false);
    expect(store.getInstalled().map((item) => [item.addon.id, item.enabled])).toEqual([["acme.one", false]]);
    expect(listener).not.toHaveBeenCalled();
  });
});

describe("removeAddon and setAddonEnabled", () => {
  it("answer false for an add-on that is not installed", async () => {
    const store = await freshStore();
    expect(store.removeAddon("acme.none")).toBe(false);
    expect(store.setAddonEnabled("acme.none", true)).toBe(false);
  });

  it("switch one theme on at a time and remove by id", async () => {
    const store = await freshStore();
    store.installAddon(theme("acme.one"), { enable: true });
    store.installAddon(theme("acme.two"));
    expect(store.setAddonEnabled("acme.two", true)).toBe(true);
    expect(storedItems().map((item) => item.enabled)).toEqual([false, true]);
    expect(store.setAddonEnabled("acme.two", false)).toBe(true);
    expect(storedItems().map((item) => item.enabled)).toEqual([false, false]);
    expect(store.removeAddon("acme.one")).toBe(true);
    expect(store.getInstalled().map((item) => item.addon.id)).toEqual(["acme.two"]);
  });
});

describe("previewAddon", () => {
  it("describes a file against what is installed", async () => {
    const store = await freshStore();
    store.installAddon(theme("acme.midnight"), { enable: true });
    const text = JSON.stringify(themeManifest({ version: "1.1.0", engines: { lumetta: "9.0.0" } }));
    expect(store.previewAddon(text, { appVersion: "4.12.0" })).toMatchObject({
      ok: true,
      trust: "unsigned",
      keyId: null,
      compatible: false,
      existing: { version: "1.0.0", enabled: true },
    });
    expect(store.previewAddon("nope")).toEqual({ ok: false, errors: ["The file is not valid JSON"] });
  });
});
