import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { preloadModules, hostBridgeModules } from "../core/testing/preloadModules";

preloadModules(...hostBridgeModules, () => import("../admin/LogBrowser"));

// The gate, main screen and log browser are tested on their own; stand-ins show which one
// the root chose.
vi.mock("../identity/IdentityGate", () => ({
  IdentityGate: ({ children }: { children?: React.ReactNode }) => <div data-testid="gate">{children}</div>,
}));
vi.mock("./MainView", () => ({
  MainView: ({ active }: { active: boolean }) => <div data-testid="main-screen">{String(active)}</div>,
}));
vi.mock("../admin/LogBrowser", () => ({ LogBrowser: () => <div data-testid="log-browser" /> }));

afterEach(() => {
  cleanup();
  delete window.__LUMETTA_HOST__;
  window.history.replaceState(null, "", "/");
});

async function renderRoot(label: string | null, path = "/") {
  window.history.replaceState(null, "", path);
  if (label) {
    window.__LUMETTA_HOST__ = {
      invoke: vi.fn(async () => null),
      transformCallback: vi.fn(() => 1),
      unregisterCallback: vi.fn(),
      metadata: { currentWindow: { label } },
    };
  }
  vi.resetModules();
  const { PageRoot } = await import("./PageRoot");
  await act(async () => {
    render(<PageRoot />);
  });
}

describe("PageRoot", () => {
  it.each([
    ["a plain browser", null, "/", "app"],
    ["the main window", "main", "/", "app"],
    ["the log-browser window", "logbrowser", "/", "log"],
    ["a plain browser asking for the log browser", null, "/?view=log-browser", "log"],
    ["the main window asking for the log browser", "main", "/?x=1&view=log-browser", "log"],
    ["another view parameter", "main", "/?view=settings", "app"],
  ])("in %s shows the %s", async (_where, label, path, expected) => {
    await renderRoot(label, path);
    if (expected === "app") {
      expect(screen.getByTestId("app-root")).toBeTruthy();
      expect(screen.getByTestId("main-screen").textContent).toBe("true");
      expect(screen.queryByTestId("log-browser")).toBeNull();
    } else {
      expect(screen.getByTestId("gate").contains(screen.getByTestId("log-browser"))).toBe(true);
      expect(screen.queryByTestId("app-root")).toBeNull();
    }
  });
});
