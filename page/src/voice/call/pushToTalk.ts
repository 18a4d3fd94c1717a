// The push-to-talk key: chosen in the microphone settings, kept in local storage, and while a
// call runs in push-to-talk mode, held down = sending (the chain's live flag, setting 101).
import { bindingFromEvent, bindingsEqual, isKeyBinding, type KeyBinding } from "../../core/keyBindings";

const STORAGE_KEY = "lumetta-push-to-talk-key";
const listeners = new Set<() => void>();

export function pushToTalkKey(): KeyBinding | null {
  try {
    const stored: unknown = JSON.parse(window.localStorage.getItem(STORAGE_KEY) ?? "null");
    return isKeyBinding(stored) ? stored : null;
  } catch {
    return null;
  }
}

export function setPushToTalkKey(binding: KeyBinding | null): void {
  try {
    if (binding) window.localStorage.setItem(STORAGE_KEY, JSON.stringify(binding));
    else window.localStorage.removeItem(STORAGE_KEY);
  } catch {
    // Storage refused: the key is not kept.
  }
  for (const listener of [...listeners]) listener();
}

export function subscribePushToTalkKey(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/**
 * Reports presses of the key on `target` (the window): down when the bound combination goes
 * down, up when its key comes up, and up when the window loses focus while it is held.
 */
export function watchPushToTalk(target: EventTarget, key: () => KeyBinding | null, set: (pressed: boolean) => void): () => void {
  let pressed = false;
  const change = (next: boolean) => {
    if (next === pressed) return;
    pressed = next;
    set(next);
  };
  const down = (event: Event) => {
    const binding = key();
    if (binding && bindingsEqual(bindingFromEvent(event as KeyboardEvent), binding)) change(true);
  };
  const up = (event: Event) => {
    const binding = key();
    if (binding && (event as KeyboardEvent).key.toLowerCase() === binding.key.toLowerCase()) change(false);
  };
  const blur = () => change(false);
  target.addEventListener("keydown", down);
  target.addEventListener("keyup", up);
  target.addEventListener("blur", blur);
  return () => {
    target.removeEventListener("keydown", down);
    target.removeEventListener("keyup", up);
    target.removeEventListener("blur", blur);
    change(false);
  };
}
