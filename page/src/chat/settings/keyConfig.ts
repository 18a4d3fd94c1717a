// The rules of the shortcut editor: taking a captured press, reading an imported file.
import { bindingFromEvent, bindingsEqual, KEY_ACTIONS, normalizeKeyBindings, type KeyAction, type KeyBinding, type KeyBindingMap } from "../../core/keyBindings";

type KeyEventLike = Pick<KeyboardEvent, "ctrlKey" | "metaKey" | "altKey" | "shiftKey" | "key">;

export type CaptureOutcome =
  | { kind: "cancel" }
  | { kind: "ignore" }
  | { kind: "conflict"; binding: KeyBinding; other: KeyAction }
  | { kind: "store"; bindings: KeyBindingMap };

const MODIFIERS = new Set(["Control", "Alt", "Shift", "Meta"]);

export function captureKey(event: KeyEventLike, action: KeyAction, bindings: KeyBindingMap): CaptureOutcome {
  if (event.key === "Escape") return { kind: "cancel" };
  if (MODIFIERS.has(event.key)) return { kind: "ignore" };
  const binding = bindingFromEvent(event);
  const other = KEY_ACTIONS.find((a) => a !== action && bindingsEqual(bindings[a], binding));
  if (other) return { kind: "conflict", binding, other };
  return { kind: "store", bindings: { ...bindings, [action]: binding } };
}

/** Gives the binding to `action` and leaves `other` unbound. */
export const overwriteBinding = (bindings: KeyBindingMap, action: KeyAction, other: KeyAction, binding: KeyBinding): KeyBindingMap => ({
  ...bindings,
  [other]: null,
  [action]: binding,
});

export const NOT_JSON = "That file is not valid JSON.";
export const NOT_CONTROLS = "That file is not a valid controls.json.";
export const EXPORT_FILE_NAME = "lumetta-controls.json";

export function importBindings(text: string): { ok: true; bindings: KeyBindingMap } | { ok: false; error: string } {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { ok: false, error: NOT_JSON };
  }
  const bindings = normalizeKeyBindings(value);
  return bindings ? { ok: true, bindings } : { ok: false, error: NOT_CONTROLS };
}

export const exportBindingsText = (bindings: KeyBindingMap) => JSON.stringify(bindings, null, 2);
