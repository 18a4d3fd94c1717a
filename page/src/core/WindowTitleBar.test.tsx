import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { HostBridgeObject } from "./hostObject";
import { preloadModules, hostBridgeModules } from "./testing/preloadModules";

preloadModules(...hostBridgeModules);

afterEach(() => {
  cleanup();
  delete window.__LUMETTA_HOST__;
});

async function mountTitleBar(host: { invoke: HostBridgeObject["invoke"]; label?: string } | null) {
  if (host) {
    window.__LUMETTA_HOST__ = {
      invoke: host.invoke,
      transformCallback: vi.fn(() => 1),
      unregisterCallback: vi.fn(),
      metadata: { currentWindow: { label: host.label ?? "main" } },
    };
  }
  vi.resetModules();
  const { WindowTitleBar } = await import("./WindowTitleBar");
  await act(async () => {
    render(<WindowTitleBar />);
  });
}

describe("WindowTitleBar", () => {
  it("renders nothing outside the host", async () => {
    await mountTitleBar(null);
    expect(screen.queryByTestId("window-title-bar")).toBeNull();
  });

  it("renders nothing on macOS", async () => {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue("Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)");
    await mountTitleBar({ invoke: vi.fn(async () => null) });
    expect(screen.queryByTestId("window-title-bar")).toBeNull();
  });

  it.each([
    ["Minimize", "plugin:window|minimize"],
    ["Maximize", "plugin:window|toggle_maximize"],
    ["Close", "plugin:window|close"],
  ])("%s sends %s with the window label", async (name, command) => {
    const invoke = vi.fn(async () => null);
    await mountTitleBar({ invoke, label: "logbrowser" });
    fireEvent.click(screen.getByRole("button", { name }));
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(1));
    expect(invoke).toHaveBeenCalledWith(command, { label: "logbrowser" });
  });

  it("sits above everything in the top-right corner", async () => {
    await mountTitleBar({ invoke: vi.fn(async () => null) });
    const bar = screen.getByTestId("window-title-bar");
    expect(bar.style).toMatchObject({ position: "fixed", top: "0px", right: "0px", height: "32px", zIndex: "2147483647" });
    expect(screen.getAllByRole("button").map((b) => b.getAttribute("aria-label"))).toEqual(["Minimize", "Maximize", "Close"]);
  });

  it("turns the close button red on hover and the others light", async () => {
    await mountTitleBar({ invoke: vi.fn(async () => null) });
    const close = screen.getByRole("button", { name: "Close" });
    const minimize = screen.getByRole("button", { name: "Minimize" });
    expect(close.style.background).toBe("transparent");
    expect(close.style.color).toBe("rgb(153, 153, 153)");
    fireEvent.mouseEnter(close);
    fireEvent.mouseEnter(minimize);
    expect(close.style.background).toBe("rgb(196, 43, 28)");
    expect(close.style.color).toBe("rgb(255, 255, 255)");
    expect(minimize.style.background).toBe("rgba(255, 255, 255, 0.1)");
    fireEvent.mouseLeave(close);
    expect(close.style.background).toBe("transparent");
  });

  it("logs a failed command with its name and stays usable", async () => {
    const invoke = vi.fn(async () => {
      throw "Command plugin:window|minimize not allowed by ACL";
    });
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await mountTitleBar({ invoke });
    const minimize = screen.getByRole("button", { name: "Minimize" });
    fireEvent.click(minimize);
    await vi.waitFor(() => expect(consoleError).toHaveBeenCalled());
    expect(String(consoleError.mock.calls[0]![0])).toContain("plugin:window|minimize");
    fireEvent.click(minimize);
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(2));
  });
});
