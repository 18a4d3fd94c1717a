// Keyboard bindings: the ten actions, their defaults, the record's text form and the
// rule that reconciles a stored map with the defaults.

export interface KeyBinding {
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
  key: string;
}

export const KEY_ACTIONS = [
  "channel:prev",
  "channel:next",
  "channel:nextUnread",
  "history:back",
  "history:forward",
  "nav:toggleLastServer",
  "search:toggle",
  "voice:toggleMute",
  "voice:toggleDeafen",
  "voice:toggleScreenShare",
] as const;

export type KeyAction = (typeof KEY_ACTIONS)[number];
export type KeyBindingMap = Record<KeyAction, KeyBinding | null>;

export const KEY_ACTION_LABELS: Record<KeyAction, string> = {
  "channel:prev": "Previous Channel",
  "channel:next": "Next Channel",
  "channel:nextUnread": "Next Unread Channel",
  "history:back": "Navigate Back",
  "history:forward": "Navigate Forward",
  "nav:toggleLastServer": "Toggle DMs / Last Server",
  "search:toggle": "Search Messages",
  "voice:toggleMute": "Mute / Unmute",
  "voice:toggleDeafen": "Deafen / Undeafen",
  "voice:toggleScreenShare": "Start / Stop Screen Share",
};

const bind = (key: string, mods: Partial<Omit<KeyBinding, "key">> = {}): KeyBinding => ({
  ctrl: mods.ctrl ?? false,
  alt: mods.alt ?? false,
  shift: mods.shift ?? false,
  key,
});

export const DEFAULT_KEYBINDINGS: Readonly<KeyBindingMap> = Object.freeze({
  "channel:prev": bind("ArrowUp", { alt: true }),
  "channel:next": bind("ArrowDown", { alt: true }),
  "channel:nextUnread": bind("ArrowDown", { alt: true, shift: true }),
  "history:back": bind("ArrowLeft", { ctrl: true, alt: true }),
  "history:forward": bind("ArrowRight", { ctrl: true, alt: true }),
  "nav:toggleLastServer": bind("d", { ctrl: true, alt: true }),
  "search:toggle": bind("f", { ctrl: true, shift: true }),
  "voice:toggleMute": bind("m", { ctrl: true, shift: true }),
  "voice:toggleDeafen": bind("k", { ctrl: true, shift: true }),
  "voice:toggleScreenShare": bind("o", { ctrl: true, shift: true }),
});

export function defaultKeyBindings(): KeyBindingMap {
  const map = {} as KeyBindingMap;
  for (const action of KEY_ACTIONS) map[action] = { ...DEFAULT_KEYBINDINGS[action]! };
  return map;
}

const KEY_LABELS: Record<string, string> = {
  ArrowUp: "↑",
  ArrowDown: "↓",
  ArrowLeft: "←",
  ArrowRight: "→",
  " ": "Space",
  Escape: "Esc",
};

function keyLabel(key: string): string {
  const named = KEY_LABELS[key];
  if (named !== undefined) return named;
  return [...key].length === 1 ? key.toUpperCase() : key;
}

export function formatKeyBinding(binding: KeyBinding | null): string {
  if (!binding) return "Unbound";
  const parts: string[] = [];
  if (binding.ctrl) parts.push("Ctrl");
  if (binding.alt) parts.push("Alt");
  if (binding.shift) parts.push("Shift");
  parts.push(keyLabel(binding.key));
  return parts.join(" + ");
}

type KeyEventLike = Pick<KeyboardEvent, "ctrlKey" | "metaKey" | "altKey" | "shiftKey" | "key">;

// Meta counts as Ctrl so one binding serves both keyboards.
export function bindingFromEvent(event: KeyEventLike): KeyBinding {
  return { ctrl: event.ctrlKey || event.metaKey, alt: event.altKey, shift: event.shiftKey, key: event.key };
}

export function bindingsEqual(a: KeyBinding | null, b: KeyBinding | null): boolean {
  if (!a || !b) return !a && !b;
  return a.ctrl === b.ctrl && a.alt === b.alt && a.shift === b.shift && a.key.toLowerCase() === b.key.toLowerCase();
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

export function isKeyBinding(value: unknown): value is KeyBinding {
  if (!isPlainObject(value)) return false;
  return (
    typeof value.ctrl === "boolean" &&
    typeof value.alt === "boolean" &&
    typeof value.shift === "boolean" &&
    typeof value.key === "string" &&
    value.key.length > 0
  );
}

// One invalid record refuses the whole map; a missing action gets its default unless
// another action already holds that default, then it stays unbound.
export function normalizeKeyBindings(value: unknown): KeyBindingMap | null {
  if (!isPlainObject(value)) return null;
  const present = KEY_ACTIONS.filter((action) => Object.prototype.hasOwnProperty.call(value, action));
  for (const action of present) {
    const binding = value[action];
    if (binding !== null && !isKeyBinding(binding)) return null;
  }
  const map = {} as KeyBindingMap;
  for (const action of present) {
    const binding = value[action] as KeyBinding | null;
    map[action] = binding && { ctrl: binding.ctrl, alt: binding.alt, shift: binding.shift, key: binding.key };
  }
  for (const action of KEY_ACTIONS) {
    if (action in map) continue;
    const fallback = DEFAULT_KEYBINDINGS[action]!;
    const taken = KEY_ACTIONS.some((other) => other in map && bindingsEqual(map[other], fallback));
    map[action] = taken ? null : { ...fallback };
  }
  const ordered = {} as KeyBindingMap;
  for (const action of KEY_ACTIONS) ordered[action] = map[action];
  return ordered;
}
