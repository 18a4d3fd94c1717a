import { hostObject } from "./hostObject";

// Loaded on first use: the one place that hands calls to the host bridge object.
export function invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
  const host = hostObject();
  if (!host) return Promise.reject("the desktop host is not present");
  return host.invoke(command, args);
}
