// The page's single point of contact with the desktop host. Callers test `isDesktopHost`
// first and take their own browser path when it is false.
import { currentWindowLabel, hostObject } from "./hostObject";
import type { HostEvent } from "./hostEvents";

export type { HostEvent } from "./hostEvents";
export { currentWindowLabel } from "./hostObject";

export const isDesktopHost: boolean = hostObject() !== undefined;

let invokeModule: Promise<typeof import("./hostInvoke")> | null = null;
let eventModule: Promise<typeof import("./hostEvents")> | null = null;

function loadInvoke() {
  // A failed load is not kept: the next call tries again.
  invokeModule ??= import("./hostInvoke").catch((error) => {
    invokeModule = null;
    throw error;
  });
  return invokeModule;
}

function loadEvents() {
  eventModule ??= import("./hostEvents").catch((error) => {
    eventModule = null;
    throw error;
  });
  return eventModule;
}

export async function invokeHost<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  const module = await loadInvoke();
  return (await module.invoke(command, args ?? {})) as T;
}

export async function listen<T = unknown>(
  event: string,
  handler: (event: HostEvent<T>) => void,
): Promise<() => Promise<void>> {
  const module = await loadEvents();
  return module.subscribe<T>(event, handler);
}

export const isTrayAvailable = () => invokeHost<boolean>("tray_available");
export const getCloseToTray = () => invokeHost<boolean>("get_close_to_tray");
export const setCloseToTray = (enabled: boolean) => invokeHost<null>("set_close_to_tray", { enabled });
export const isAutostartEnabled = () => invokeHost<boolean>("plugin:autostart|is_enabled");
export const setAutostartEnabled = (flag: boolean) =>
  invokeHost<null>(flag ? "plugin:autostart|enable" : "plugin:autostart|disable");
export const setWindowFullscreen = (flag: boolean) =>
  invokeHost<null>("plugin:window|set_fullscreen", { label: currentWindowLabel(), value: flag });
export const appVersion = () => invokeHost<string>("plugin:app|version");
export const openExternal = (address: string) => invokeHost<null>("plugin:shell|open", { path: address });

