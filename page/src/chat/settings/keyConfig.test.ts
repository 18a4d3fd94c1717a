import { describe, expect, test } from "vitest";
import { defaultKeyBindings } from "../../core/keyBindings";
import { captureKey, importBindings, NOT_CONTROLS, NOT_JSON, overwriteBinding } from "./keyConfig";

const press = (key: string, mods: Partial<Record<"ctrlKey" | "altKey" | "shiftKey" | "metaKey", boolean>> = {}) => ({
  key,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...mods,
});

describe("capturing a binding", () => {
  const bindings = defaultKeyBindings();
  test.each([
    ["Escape cancels", press("Escape"), "cancel"],
    ["Control alone is ignored", press("Control", { ctrlKey: true }), "ignore"],
    ["Shift alone is ignored", press("Shift", { shiftKey: true }), "ignore"],
    ["Meta alone is ignored", press("Meta", { metaKey: true }), "ignore"],
    ["a free combination is stored", press("j", { ctrlKey: true }), "store"],
    ["another action's combination asks first", press("m", { ctrlKey: true, shiftKey: true }), "conflict"],
  ])("%s", (_name, event, kind) => {
    expect(captureKey(event, "search:toggle", bindings).kind).toBe(kind);
  });

  test("overwriting leaves the other action unbound", () => {
    const outcome = captureKey(press("M", { ctrlKey: true, shiftKey: true }), "search:toggle", bindings);
    if (outcome.kind !== "conflict") throw new Error("expected a conflict");
    expect(outcome.other).toBe("voice:toggleMute");
    const next = overwriteBinding(bindings, "search:toggle", outcome.other, outcome.binding);
    expect(next["voice:toggleMute"]).toBeNull();
    expect(next["search:toggle"]).toEqual({ ctrl: true, alt: false, shift: true, key: "M" });
  });

  test("rebinding an action to its own keys is no conflict", () => {
    expect(captureKey(press("f", { ctrlKey: true, shiftKey: true }), "search:toggle", bindings).kind).toBe("store");
  });
});

describe("importing a controls file", () => {
  test.each([
    ["not JSON", "{nope", NOT_JSON],
    ["a list", "[1,2]", NOT_CONTROLS],
    ["a bad binding", JSON.stringify({ "search:toggle": { key: 5 } }), NOT_CONTROLS],
  ])("%s is refused", (_name, text, error) => {
    expect(importBindings(text)).toEqual({ ok: false, error });
  });

  test("a partial map is completed with the defaults", () => {
    const result = importBindings(JSON.stringify({ "search:toggle": { ctrl: true, alt: false, shift: false, key: "k" } }));
    expect(result.ok && result.bindings["search:toggle"]?.key).toBe("k");
    expect(result.ok && result.bindings["channel:next"]).toEqual(defaultKeyBindings()["channel:next"]);
  });
});
