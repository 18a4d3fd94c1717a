// Applies the enabled add-ons through one handler per kind, with a crash guard that turns
// safe mode on when the last start died while its add-ons were being applied.
import type { Addon } from "./manifest";
import { getInstalled, setAddonEnabled, subscribeExtensions } from "./store";

export interface KindHandler {
  kind: string;
  apply(addon: Addon): void;
  clear(): void;
}

export interface ApplyError {
  id: string;
  message: string;
}

export type SafeModeReason = "url" | "chosen" | "crashed";

export const SAFE_MODE_KEY = "lumetta-extensions-safe";
export const APPLYING_KEY = "lumetta-extensions-applying";
export const DEFAULT_GUARD_MS = 4_000;

const handlers = new Map<string, KindHandler>();
let applyErrors: ApplyError[] = [];
const errorListeners = new Set<() => void>();
const safeModeListeners = new Set<() => void>();
let urlSafeMode = false;
let started = false;
let runDepth = 0;
let runCount = 0;

// Safe-mode and crash-guard storage is best effort: its errors are ignored.
function readKey(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeKey(key: string, value: string | null) {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch {
    // ignored
  }
}

function notify(listeners: Set<() => void>) {
  for (const listener of [...listeners]) listener();
}

export function registerKind(handler: KindHandler) {
  handlers.set(handler.kind, handler);
}

export function getSafeModeReason(): SafeModeReason | null {
  if (urlSafeMode) return "url";
  const stored = readKey(SAFE_MODE_KEY);
  return stored === "chosen" || stored === "crashed" ? stored : null;
}

export function subscribeSafeMode(listener: () => void): () => void {
  safeModeListeners.add(listener);
  return () => {
    safeModeListeners.delete(listener);
  };
}

export function getApplyErrors(): ApplyError[] {
  return applyErrors;
}

export function subscribeApplyErrors(listener: () => void): () => void {
  errorListeners.add(listener);
  return () => {
    errorListeners.delete(listener);
  };
}

function clearQuietly(handler: KindHandler) {
  try {
    handler.clear();
  } catch {
    // a handler that cannot clear has nothing left to undo
  }
}

// One run. Switching a failed add-on off saves the list, which starts an inner run through
// the store's listener; that inner run applies the remaining add-ons and keeps the errors
// found so far, so the settings can show them.
export function runApplication() {
  const inner = runDepth > 0;
  runDepth++;
  runCount++;
  try {
    for (const handler of handlers.values()) clearQuietly(handler);
    if (!inner) applyErrors = [];
    if (getSafeModeReason() !== null) return;
    for (const item of getInstalled()) {
      const handler = handlers.get(item.addon.kind);
      if (!item.enabled || !handler) continue;
      try {
        handler.apply(item.addon);
      } catch (error) {
        const message = error instanceof Error && error.message ? error.message : "It could not be applied";
        applyErrors = [...applyErrors, { id: item.addon.id, message }];
        clearQuietly(handler);
        const before = runCount;
        setAddonEnabled(item.addon.id, false);
        // The inner run has applied what is left of the list.
        if (runCount !== before) break;
      }
    }
  } finally {
    runDepth--;
    notify(errorListeners);
  }
}

function hasSafeModeParameter(search: string): boolean {
  return /(?:^|[?&])safe-mode(?:[=&]|$)/.test(search);
}

export function startExtensions(
  options: { search?: string; guardMs?: number; now?: () => number } = {},
): () => void {
  if (started) return () => {};
  started = true;
  const search = options.search ?? (typeof location === "undefined" ? "" : location.search);
  if (hasSafeModeParameter(search)) urlSafeMode = true;

  if (readKey(APPLYING_KEY) !== null) {
    writeKey(APPLYING_KEY, null);
    if (readKey(SAFE_MODE_KEY) === null) writeKey(SAFE_MODE_KEY, "crashed");
    notify(safeModeListeners);
  }

  let guardTimer: ReturnType<typeof setTimeout> | null = null;
  if (getSafeModeReason() === null) {
    writeKey(APPLYING_KEY, String((options.now ?? Date.now)()));
    guardTimer = setTimeout(() => writeKey(APPLYING_KEY, null), options.guardMs ?? DEFAULT_GUARD_MS);
  }

  runApplication();
  const unsubscribe = subscribeExtensions(runApplication);
  // A page closed on purpose is not a crash.
  const onPageHide = () => writeKey(APPLYING_KEY, null);
  if (typeof window !== "undefined") window.addEventListener("pagehide", onPageHide);

  let stopped = false;
  return () => {
    if (stopped) return;
    stopped = true;
    // A deliberate stop (unmount, or the double mount of development builds) is not a
    // crash either: a guard left behind would put the next start in safe mode.
    if (guardTimer !== null) {
      clearTimeout(guardTimer);
      writeKey(APPLYING_KEY, null);
    }
    unsubscribe();
    if (typeof window !== "undefined") window.removeEventListener("pagehide", onPageHide);
    started = false;
  };
}

export function setSafeMode(on: boolean) {
  urlSafeMode = false;
  writeKey(SAFE_MODE_KEY, on ? "chosen" : null);
  notify(safeModeListeners);
  runApplication();
}
