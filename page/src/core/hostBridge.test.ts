import { afterEach, describe, expect, it, vi } from "vitest";
import type { HostBridgeObject } from "./hostObject";

type Call = { command: string; args: Record<string, unknown> };

function installFakeHost(answer: (call: Call) => unknown) {
  const calls: Call[] = [];
  const callbacks = new Map<number, (data: unknown) => void>();
  let next = 1;
  const host: HostBridgeObject = {
    invoke: (command, args) => {
      calls.push({ command, args });
      try {
        return Promise.resolve(answer({ command, args }));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    transformCallback: (callback) => {
      callbacks.set(next, callback);
      return next++;
    },
    unregisterCallback: (id) => callbacks.delete(id),
    metadata: { currentWindow: { label: "main" } },
  };
  window.__LUMETTA_HOST__ = host;
  return { calls, fire: (id: number, payload: unknown) => callbacks.get(id)?.({ event: "e", id: 0, payload }) };
}

async function loadBridge() {
  vi.resetModules();
  return import("./hostBridge");
}

afterEach(() => {
  delete window.__LUMETTA_HOST__;
});

describe("host bridge client", () => {
  it("outside the host reports no host and never calls one", async () => {
    const bridge = await loadBridge();
    expect(bridge.isDesktopHost).toBe(false);
    expect(bridge.currentWindowLabel()).toBeNull();
    await expect(bridge.invokeHost("tray_available")).rejects.toBeTruthy();
  });

  it("sends an empty object when no arguments are given and passes results and errors through", async () => {
    const fake = installFakeHost(({ command }) => {
      if (command === "keychain_get") throw "Command keychain_get failed";
      return command === "tray_available" ? true : null;
    });
    const bridge = await loadBridge();
    expect(bridge.isDesktopHost).toBe(true);
    await expect(bridge.invokeHost("tray_available")).resolves.toBe(true);
    expect(fake.calls[0]).toEqual({ command: "tray_available", args: {} });
    await expect(bridge.invokeHost("keychain_get", { account: "identity" })).rejects.toBe("Command keychain_get failed");
  });

  it("wrappers send the commands and arguments of the bridge", async () => {
    const fake = installFakeHost(() => null);
    const bridge = await loadBridge();
    await bridge.setCloseToTray(true);
    await bridge.setAutostartEnabled(false);
    await bridge.setWindowFullscreen(true);
    await bridge.openExternal("https://example.test/");
    expect(fake.calls).toEqual([
      { command: "set_close_to_tray", args: { enabled: true } },
      { command: "plugin:autostart|disable", args: {} },
      { command: "plugin:window|set_fullscreen", args: { label: "main", value: true } },
      { command: "plugin:shell|open", args: { path: "https://example.test/" } },
    ]);
  });

  it("delivers events until unsubscribed", async () => {
    const fake = installFakeHost(({ command }) => (command === "plugin:event|listen" ? 7 : null));
    const bridge = await loadBridge();
    const seen: unknown[] = [];
    const stop = await bridge.listen<string>("lan-pairing-payload", (event) => seen.push(event.payload));
    const handler = fake.calls[0].args.handler as number;
    expect(fake.calls[0]).toEqual({
      command: "plugin:event|listen",
      args: { event: "lan-pairing-payload", target: { kind: "Any" }, handler },
    });
    fake.fire(handler, "first");
    await stop();
    fake.fire(handler, "second");
    expect(seen).toEqual(["first"]);
    expect(fake.calls[1]).toEqual({ command: "plugin:event|unlisten", args: { event: "lan-pairing-payload", eventId: 7 } });
  });
});
