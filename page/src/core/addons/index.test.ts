import { beforeEach, describe, expect, it, vi } from "vitest";
import { validateAddon } from "./manifest";
import { themeManifest } from "./testFixtures";

beforeEach(() => {
  localStorage.clear();
  document.getElementById("lumetta-addon-theme")?.remove();
});

describe("applyAddons", () => {
  it("applies the enabled theme at start and follows the store", async () => {
    vi.resetModules();
    const addons = await import("./index");
    const result = validateAddon(themeManifest());
    if (!result.ok) throw new Error("fixture");
    addons.installAddon(result.addon, { enable: true });
    const stop = addons.applyAddons({ search: "" });
    expect(document.getElementById("lumetta-addon-theme")?.getAttribute("data-addon")).toBe("acme.midnight");
    addons.setAddonEnabled("acme.midnight", false);
    expect(document.getElementById("lumetta-addon-theme")).toBeNull();
    stop();
    expect(localStorage.getItem("lumetta-extensions-applying")).toBeNull();
  });
});
