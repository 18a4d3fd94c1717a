import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { answer, callsTo, resetFakeApi } from "../testing/fakeApi";
import { ModerationTab } from "./ModerationTab";

vi.mock("../../core/api", async () => (await import("../testing/fakeApi")).apiModule);

const URL = "https://srv.test";
const flush = () => act(async () => {});

beforeEach(() => {
  resetFakeApi();
  answer("GET /server-settings", { body: { retainRolesOnRejoin: true, serverMessagesChannelId: "c1" } });
  answer("GET /channels", { body: [{ id: "c1", name: "general", type: "text" }, { id: "c2", name: "Lounge", type: "voice" }] });
  answer("GET /server-settings/history", {
    body: [
      { id: "1", key: "server_messages_channel", to: "c1", actorUsername: "olga", actorPublicKey: "k", timestamp: "2026-01-01T00:00:00Z" },
      { id: "2", key: "dms_disabled", to: "false", actorPublicKey: "ABCDEFGHIJKL", timestamp: "2026-01-01T00:00:00Z" },
    ],
  });
  answer("GET /admin/bans", { body: [{ publicKey: "bk", username: "spammer", banReason: "spam" }] });
});
afterEach(cleanup);

describe("moderation tab", () => {
  test("a ban holder without server settings sees everything disabled but may unban", async () => {
    answer("GET /me/permissions", { body: { role: "admin", highestRolePosition: 0, permissions: ["ban_members"] } });
    answer("POST /admin/unban", { body: { ok: true } });
    render(<ModerationTab serverUrl={URL} />);
    await flush();
    for (const box of screen.getAllByRole("switch")) expect((box as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByLabelText("Server messages channel") as HTMLSelectElement).disabled).toBe(true);
    expect(screen.getByText("Server messages channel: #general")).toBeTruthy();
    expect(screen.getByText("Direct messages disabled: Disabled")).toBeTruthy();
    expect(screen.getByText("by ABCDEFGH…")).toBeTruthy();
    expect(screen.getByText("Permanent")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Unban" }));
    await flush();
    expect(callsTo("POST /admin/unban")[0].body).toEqual({ targetPublicKey: "bk" });
    expect(screen.getByText("No one is currently banned.")).toBeTruthy();
  });

  test("the owner's change sends the negation and fetches the history again; channel choices are text channels", async () => {
    answer("GET /me/permissions", { body: { role: "owner", highestRolePosition: null, permissions: [] } });
    answer("PATCH /server-settings", { body: { ok: true } });
    render(<ModerationTab serverUrl={URL} />);
    await flush();
    const keep = screen.getByRole("switch", { name: "Keep roles when a member rejoins" });
    expect(keep.getAttribute("aria-checked")).toBe("true");
    fireEvent.click(keep);
    await flush();
    expect(callsTo("PATCH /server-settings")[0].body).toEqual({ retainRolesOnRejoin: false });
    expect(callsTo("GET /server-settings/history")).toHaveLength(2);
    const events = screen.getByLabelText("Events channel") as HTMLSelectElement;
    expect([...events.options].map((o) => o.textContent)).toEqual(["Each event picks its own", "#general"]);
    fireEvent.change(events, { target: { value: "c1" } });
    await flush();
    expect(callsTo("PATCH /server-settings")[1].body).toEqual({ eventsChannelId: "c1" });
    expect(callsTo("GET /server-settings/history")).toHaveLength(2);
  });

  test("a refused ban list shows the permission text", async () => {
    answer("GET /me/permissions", { body: { role: "admin", highestRolePosition: 0, permissions: ["manage_server"] } });
    answer("GET /admin/bans", { status: 403, body: { error: "Missing permission" } });
    render(<ModerationTab serverUrl={URL} />);
    await flush();
    expect(screen.getByText("Requires the Ban Members permission.")).toBeTruthy();
  });
});
