import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import { answer, callsTo, resetFakeApi } from "../testing/fakeApi";
import { ServerSettingsDialog } from "./ServerSettingsDialog";
import { NotificationsTab } from "./SwitchSettingTab";
import { ServerMenu } from "./ServerMenu";

vi.mock("../../core/api", async () => (await import("../testing/fakeApi")).apiModule);

const URL = "https://srv.test";
const grant = (...ids: string[]) => act(() => useAppStore.getState().setMyPermissions(URL, ids));

beforeEach(() => {
  resetFakeApi();
  answer("GET /server-settings", { body: { serverVersion: "2.4.1", notifyAllMessagesDefault: false } });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const flush = () => act(async () => {});

describe("settings dialog", () => {
  test("a holder of only the log-browser permission sees exactly the Audit Log tab", async () => {
    grant("access_log_browser");
    answer("GET /history", { body: [] });
    render(<ServerSettingsDialog open serverUrl={URL} initialTab="integrations" onClose={() => {}} />);
    await flush();
    const nav = screen.getByRole("navigation");
    expect([...nav.querySelectorAll("button")].map((b) => b.textContent)).toEqual(["Audit Log"]);
    expect(screen.getByText("Server version 2.4.1")).toBeTruthy();
    expect(screen.getByRole("heading", { name: "Audit Log" })).toBeTruthy();
  });

  test("with no tab to show, it says so; Escape closes", async () => {
    grant();
    const onClose = vi.fn();
    render(<ServerSettingsDialog open serverUrl={URL} onClose={onClose} />);
    await flush();
    expect(screen.getByText("You don’t have access to any server settings.")).toBeTruthy();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).toHaveBeenCalled();
  });
});

describe("a setting's write", () => {
  test.each<[{ status: number; body: unknown } | Error, string]>([
    [{ status: 403, body: { error: "Missing permission" } }, "You need the “Server Settings & Permanent Deletion” permission to change this."],
    [{ status: 400, body: { error: "Not today" } }, "Not today"],
    [{ status: 500, body: {} }, "Could not save that setting."],
    [new TypeError("Failed to fetch"), "Could not save that setting."],
  ])("a refused change keeps the old value and shows %j", async (reply, text) => {
    grant("manage_server");
    answer("PATCH /server-settings", reply);
    render(<NotificationsTab serverUrl={URL} />);
    await flush();
    const box = screen.getByRole("switch", { name: "Notify members about every message by default" });
    fireEvent.click(box);
    await flush();
    expect(screen.getByRole("status").textContent).toBe(text);
    expect(box.getAttribute("aria-checked")).toBe("false");
  });

  test("a saved change shows “Saved!” for 2 s", async () => {
    vi.useFakeTimers();
    grant("manage_server");
    answer("PATCH /server-settings", { body: { ok: true } });
    render(<NotificationsTab serverUrl={URL} />);
    await flush();
    fireEvent.click(screen.getByRole("switch"));
    await flush();
    expect(callsTo("PATCH /server-settings")[0].body).toEqual({ notifyAllMessagesDefault: true });
    expect(screen.getByRole("status").textContent).toBe("Saved!");
    expect(screen.getByRole("switch").getAttribute("aria-checked")).toBe("true");
    act(() => vi.advanceTimersByTime(1_999));
    expect(screen.queryByRole("status")).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole("status")).toBeNull();
  });

  test("a viewer without the permission cannot change it", async () => {
    grant("ban_members");
    render(<NotificationsTab serverUrl={URL} />);
    await flush();
    expect((screen.getByRole("switch") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("Only members with “Server Settings & Permanent Deletion” can change this.")).toBeTruthy();
  });
});

describe("server menu", () => {
  const props = {
    serverName: "Home",
    serverUrl: URL,
    role: "member" as const,
    hideMuted: false,
    onToggleHideMuted: () => {},
    onLeave: () => {},
  };
  const labels = () => screen.getAllByRole("menuitem").map((item) => item.textContent);

  test.each<[boolean, boolean]>([
    [true, false],
    [false, true],
  ])("owner %s: Leave Server shown %s", (isOwner, shown) => {
    render(<ServerMenu {...props} isOwner={isOwner} permissions={new Set()} />);
    fireEvent.click(screen.getByTestId("server-menu"));
    expect(labels().includes("Leave Server")).toBe(shown);
  });

  test("Manage Roles opens the settings on the Roles tab", async () => {
    grant("manage_roles");
    answer("GET /roles", { body: [] });
    answer("GET /permissions", { body: [] });
    answer("GET /me/permissions", { body: { role: "admin", highestRolePosition: 0, permissions: ["manage_roles"] } });
    render(<ServerMenu {...props} isOwner={false} permissions={new Set(["manage_roles"])} />);
    fireEvent.click(screen.getByTestId("server-menu"));
    expect(labels()).toEqual(["Manage Roles", "Server Settings", "Copy Server Address", "Hide Muted Channels", "Leave Server"]);
    fireEvent.click(screen.getByRole("menuitem", { name: "Manage Roles" }));
    await flush();
    expect(screen.getByRole("button", { name: "Roles" }).getAttribute("aria-current")).toBe("page");
  });

  test.each<[number, string | null]>([
    [0, null],
    [5, "5"],
    [99, "99"],
    [100, "99+"],
  ])("%i join requests show %s", (count, badge) => {
    act(() => useAppStore.getState().setJoinRequestCount(URL, count));
    render(<ServerMenu {...props} isOwner={false} permissions={new Set(["view_join_requests"])} />);
    expect(screen.queryByTestId("join-request-badge")?.textContent ?? null).toBe(badge);
  });
});
