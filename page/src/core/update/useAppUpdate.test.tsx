import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import type { HostBridgeObject } from "../hostObject";

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock("../api", () => ({ apiFetch }));

const SERVER = "https://chat.example";

interface FakeHost extends HostBridgeObject {
  invoke: Mock<(command: string, args?: Record<string, unknown>) => Promise<unknown>>;
}

function fakeHost(answers: Record<string, () => Promise<unknown>>): FakeHost {
  return {
    invoke: vi.fn((command: string, _args?: Record<string, unknown>) =>
      (answers[command] ?? (() => Promise.resolve(null)))(),
    ),
    transformCallback: () => 1,
    unregisterCallback: () => {},
    metadata: { currentWindow: { label: "main" } },
  };
}

// The bridge decides at load whether the host is present, so each test loads afresh.
async function load(host?: FakeHost) {
  vi.resetModules();
  window.__LUMETTA_HOST__ = host;
  // Loaded up front, so the bridge's lazy load of it does not outlast a timer step.
  await import("../hostInvoke");
  const [banner, store, journal] = await Promise.all([
    import("./UpdateBanner"),
    import("../store/appStore"),
    import("../journal/journal"),
  ]);
  return { UpdateBanner: banner.UpdateBanner, useAppStore: store.useAppStore, journal: journal.journal };
}

function commands(host: FakeHost, name: string) {
  return host.invoke.mock.calls.filter(([command]) => command === name);
}

function json(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status, headers: { "content-type": "application/json" } });
}

// A server whose reported version the test moves; `failing` makes status reads throw.
function fakeServer(start: { current: string; latest: string; available: boolean }) {
  const state = { ...start, failing: false, restartStatus: 200, requests: [] as string[] };
  apiFetch.mockImplementation(async (base: string, path: string, init?: RequestInit) => {
    state.requests.push(`${init?.method ?? "GET"} ${base}${path}`);
    if (path === "/admin/update-status") {
      if (state.failing) throw new TypeError("Failed to fetch");
      return json({ updateAvailable: state.available, latestVersion: state.latest, currentVersion: state.current });
    }
    if (path === "/admin/update-and-restart") return json({ ok: state.restartStatus === 200 }, state.restartStatus);
    return json({}, 404);
  });
  return state;
}

const banner = () => screen.queryByTestId("update-banner")?.textContent ?? null;

beforeEach(() => {
  vi.useFakeTimers();
  apiFetch.mockReset();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.__LUMETTA_HOST__;
});

describe("desktop update", () => {
  it("is never asked for outside the desktop host", async () => {
    const { UpdateBanner } = await load();
    const lateHost = fakeHost({});
    window.__LUMETTA_HOST__ = lateHost;
    render(<UpdateBanner />);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(lateHost.invoke).not.toHaveBeenCalled();
    expect(banner()).toBeNull();
  });

  it("asks the host once per page load and offers the version", async () => {
    const host = fakeHost({ check_for_update: async () => "4.13.0" });
    const { UpdateBanner, journal } = await load(host);
    const first = render(<UpdateBanner />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(banner()).toBe("Update available — v4.13.0Install & Restart");
    first.unmount();
    render(<UpdateBanner />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(banner()).toBe("Update available — v4.13.0Install & Restart");
    expect(commands(host, "check_for_update")).toEqual([["check_for_update", {}]]);
    expect(journal.recent().filter((e) => e.ev === "updater.check")).toMatchObject([
      { lvl: "info", d: { available: "4.13.0" } },
    ]);
  });

  it("shows nothing when there is no update or the check fails", async () => {
    const host = fakeHost({ check_for_update: () => Promise.reject("Could not fetch a valid release JSON from the remote") });
    const { UpdateBanner, journal } = await load(host);
    render(<UpdateBanner />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(banner()).toBeNull();
    expect(console.warn).toHaveBeenCalledWith(
      "[updater] check_for_update failed:",
      "Could not fetch a valid release JSON from the remote",
    );
    expect(journal.recent().find((e) => e.ev === "updater.check_failed")).toMatchObject({
      lvl: "warn",
      d: { message: "Could not fetch a valid release JSON from the remote" },
    });
  });

  it("installs: keeps 'Installing update…' on success, shows the button again on failure", async () => {
    let fail = true;
    const host = fakeHost({
      check_for_update: async () => "4.13.0",
      install_update: () => (fail ? Promise.reject("Download request failed with status: 500") : Promise.resolve(null)),
    });
    const { UpdateBanner, journal } = await load(host);
    render(<UpdateBanner />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.click(screen.getByText("Install & Restart"));
    expect(banner()).toBe("Installing update…");
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(banner()).toBe("Update available — v4.13.0Install & Restart");
    expect(journal.recent().filter((e) => e.ev.startsWith("updater.install"))).toMatchObject([
      { ev: "updater.install_clicked", lvl: "info", d: { version: "4.13.0" } },
      { ev: "updater.install_failed", lvl: "error", d: { message: "Download request failed with status: 500" } },
    ]);
    fail = false;
    fireEvent.click(screen.getByText("Install & Restart"));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(banner()).toBe("Installing update…");
    expect(commands(host, "install_update")).toHaveLength(2);
  });
});

describe("server update", () => {
  async function openServer(permissions: string[], host?: FakeHost) {
    const loaded = await load(host);
    act(() => {
      loaded.useAppStore.getState().setMyPermissions(SERVER, permissions);
      loaded.useAppStore.getState().setActiveServerUrl(SERVER);
    });
    render(<loaded.UpdateBanner />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    return loaded;
  }

  it("never asks a server without the update_server permission", async () => {
    fakeServer({ current: "1.0.0", latest: "1.1.0", available: true });
    await openServer(["manage_emojis"]);
    expect(apiFetch).not.toHaveBeenCalled();
    expect(banner()).toBeNull();
  });

  it("offers an available server update", async () => {
    const server = fakeServer({ current: "1.0.0", latest: "1.1.0", available: true });
    await openServer(["update_server"]);
    expect(server.requests).toEqual([`GET ${SERVER}/admin/update-status`]);
    expect(banner()).toBe("Server update available — v1.1.0Update Server");
  });

  it("polls every 5 s after the restart request and reports the new version", async () => {
    const server = fakeServer({ current: "1.0.0", latest: "1.1.0", available: true });
    await openServer(["update_server"]);
    fireEvent.click(screen.getByText("Update Server"));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(banner()).toBe("Updating server…");
    expect(server.requests.slice(1)).toEqual([
      `GET ${SERVER}/admin/update-status`,
      `POST ${SERVER}/admin/update-and-restart`,
    ]);
    // Restarting: the status cannot be read for a while, which counts as no change.
    server.failing = true;
    await act(() => vi.advanceTimersByTimeAsync(4999));
    expect(server.requests).toHaveLength(3);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(server.requests).toHaveLength(4);
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(server.requests).toHaveLength(5);
    expect(banner()).toBe("Updating server…");
    server.failing = false;
    Object.assign(server, { current: "1.1.0", available: false });
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(banner()).toBe("Server updated — now running v1.1.0Dismiss");
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(server.requests).toHaveLength(6);
    fireEvent.click(screen.getByText("Dismiss"));
    expect(banner()).toBeNull();
  });

  it("gives up after ten minutes when the version never changes", async () => {
    const server = fakeServer({ current: "1.0.0", latest: "1.1.0", available: true });
    await openServer(["update_server"]);
    fireEvent.click(screen.getByText("Update Server"));
    await act(() => vi.advanceTimersByTimeAsync(599_999));
    expect(banner()).toBe("Updating server…");
    const polls = server.requests.length - 3;
    expect(polls).toBe(119);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(banner()).toBe("Server update available — v1.1.0Update Server");
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(server.requests.length - 3).toBe(119);
  });

  it("returns to the offer when the server refuses or cannot be reached", async () => {
    const server = fakeServer({ current: "1.0.0", latest: "1.1.0", available: true });
    await openServer(["update_server"]);
    server.restartStatus = 403;
    fireEvent.click(screen.getByText("Update Server"));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(banner()).toBe("Server update available — v1.1.0Update Server");

    apiFetch.mockImplementation(async (_base: string, path: string) => {
      if (path === "/admin/update-and-restart") throw new TypeError("Failed to fetch");
      return json({ updateAvailable: true, latestVersion: "1.1.0", currentVersion: "1.0.0" });
    });
    fireEvent.click(screen.getByText("Update Server"));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(console.warn).toHaveBeenCalledWith("[updater] server install failed:", expect.any(TypeError));
    expect(banner()).toBe("Server update available — v1.1.0Update Server");
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(apiFetch.mock.calls.filter(([, path]) => path === "/admin/update-status")).toHaveLength(3);
  });

  it("does not ask for the restart when the version before cannot be read", async () => {
    const server = fakeServer({ current: "1.0.0", latest: "1.1.0", available: true });
    await openServer(["update_server"]);
    server.failing = true;
    fireEvent.click(screen.getByText("Update Server"));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(server.requests.filter((r) => r.startsWith("POST"))).toEqual([]);
    expect(banner()).toBe("Server update available — v1.1.0Update Server");
  });

  it("shows a finished server update before the desktop offer", async () => {
    const host = fakeHost({ check_for_update: async () => "4.13.0" });
    fakeServer({ current: "1.0.0", latest: "1.1.0", available: true });
    const { useAppStore } = await openServer(["update_server"], host);
    expect(banner()).toBe("Update available — v4.13.0Install & Restart");
    act(() => useAppStore.getState().setServerUpdateStatus(SERVER, { updating: false, doneVersion: "1.1.0" }));
    expect(banner()).toBe("Server updated — now running v1.1.0Dismiss");
    fireEvent.click(screen.getByText("Dismiss"));
    expect(banner()).toBe("Update available — v4.13.0Install & Restart");
  });
});
