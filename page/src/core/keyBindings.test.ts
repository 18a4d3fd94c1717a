import { describe, expect, it } from "vitest";
import {
  DEFAULT_KEYBINDINGS,
  KEY_ACTIONS,
  bindingFromEvent,
  bindingsEqual,
  defaultKeyBindings,
  formatKeyBinding,
  normalizeKeyBindings,
  type KeyBinding,
} from "./keyBindings";

const b = (key: string, ctrl = false, alt = false, shift = false): KeyBinding => ({ ctrl, alt, shift, key });

describe("formatKeyBinding", () => {
  it.each([
    [null, "Unbound"],
    [b("k", true, false, true), "Ctrl + Shift + K"],
    [b("ArrowUp", false, true), "Alt + ↑"],
    [b("ArrowDown"), "↓"],
    [b("ArrowLeft", true, true), "Ctrl + Alt + ←"],
    [b("ArrowRight"), "→"],
    [b(" ", true), "Ctrl + Space"],
    [b("Escape"), "Esc"],
    [b("F5", false, false, true), "Shift + F5"],
    [b("Enter", true, true, true), "Ctrl + Alt + Shift + Enter"],
  ])("%j → %s", (binding, text) => {
    expect(formatKeyBinding(binding)).toBe(text);
  });
});

describe("bindingFromEvent and bindingsEqual", () => {
  it("counts Meta as Ctrl", () => {
    const event = { ctrlKey: false, metaKey: true, altKey: false, shiftKey: true, key: "F" };
    expect(bindingFromEvent(event)).toEqual(b("F", true, false, true));
  });

  it.each([
    [b("F", true), b("f", true), true],
    [b("f", true), b("f", true, false, true), false],
    [b("f", false, true), b("f", true), false],
    [b("f"), b("g"), false],
    [null, null, true],
    [null, b("f"), false],
    [b("f"), null, false],
  ])("%j vs %j → %s", (a, c, equal) => {
    expect(bindingsEqual(a, c)).toBe(equal);
  });
});

describe("normalizeKeyBindings", () => {
  it("refuses what is not a plain object", () => {
    for (const value of [null, undefined, 3, "x", [], [DEFAULT_KEYBINDINGS]]) {
      expect(normalizeKeyBindings(value)).toBeNull();
    }
  });

  it("refuses the whole map when one record is invalid", () => {
    expect(normalizeKeyBindings({ "channel:next": { ctrl: true } })).toBeNull();
    expect(normalizeKeyBindings({ "channel:next": { ctrl: true, alt: false, shift: false, key: "" } })).toBeNull();
    expect(normalizeKeyBindings({ "channel:next": { ctrl: 1, alt: false, shift: false, key: "a" } })).toBeNull();
  });

  it("fills missing actions with defaults in order, leaving taken defaults unbound", () => {
    const map = normalizeKeyBindings({ "search:toggle": b("ArrowUp", false, true), extra: b("x") })!;
    expect(map["channel:prev"]).toBeNull();
    expect(map["search:toggle"]).toEqual(b("ArrowUp", false, true));
    for (const action of KEY_ACTIONS.filter((a) => a !== "channel:prev" && a !== "search:toggle")) {
      expect(map[action]).toEqual(DEFAULT_KEYBINDINGS[action]);
    }
    expect(Object.keys(map)).toEqual([...KEY_ACTIONS]);
  });

  it("keeps explicit unbinds", () => {
    const map = normalizeKeyBindings({ "voice:toggleMute": null })!;
    expect(map["voice:toggleMute"]).toBeNull();
    expect(map["voice:toggleDeafen"]).toEqual(DEFAULT_KEYBINDINGS["voice:toggleDeafen"]);
  });

  it("gives an empty object the full defaults", () => {
    expect(normalizeKeyBindings({})).toEqual(defaultKeyBindings());
  });
});
