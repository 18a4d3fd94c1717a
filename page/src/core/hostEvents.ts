import { hostObject } from "./hostObject";
import { invoke } from "./hostInvoke";

export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

// Registers the handler as a page callback and subscribes it to the host event.
export async function subscribe<T>(event: string, handler: (event: HostEvent<T>) => void): Promise<() => Promise<void>> {
  const host = hostObject();
  if (!host) throw "the desktop host is not present";
  const callbackId = host.transformCallback((data) => handler(data as HostEvent<T>));
  let eventId: number;
  try {
    eventId = (await invoke("plugin:event|listen", {
      event,
      target: { kind: "Any" },
      handler: callbackId,
    })) as number;
  } catch (error) {
    host.unregisterCallback(callbackId);
    throw error;
  }
  let done = false;
  return async () => {
    if (done) return;
    done = true;
    host.unregisterCallback(callbackId);
    await invoke("plugin:event|unlisten", { event, eventId });
  };
}
