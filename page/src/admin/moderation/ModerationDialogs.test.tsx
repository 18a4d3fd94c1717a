import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import { answer, callsTo, resetFakeApi } from "../testing/fakeApi";
import { MODERATION_ACTIONS } from "./moderationActions";
import { BanDialog, KickDialog, ModerationActionDialog } from "./ModerationDialogs";

vi.mock("../../core/api", async () => (await import("../testing/fakeApi")).apiModule);

const URL = "https://srv.test";
const NOW = Date.parse("2026-03-01T12:00:00Z");
const common = { open: true, serverUrl: URL, targetPublicKey: "bobkey", targetName: "bob", now: () => NOW };
const flush = () => act(async () => {});

beforeEach(() => {
  resetFakeApi();
  act(() => useAppStore.getState().setMembers(URL, [{ publicKey: "bobkey", username: "bob" }]));
});
afterEach(cleanup);

describe("kick", () => {
  test.each<[{ status: number; body: unknown } | Error, string]>([
    [{ status: 403, body: { error: "Missing permission" } }, "Missing permission"],
    [{ status: 500, body: "x" }, "Failed to kick member"],
    [new TypeError("Failed to fetch"), "Failed to fetch"],
  ])("a failure %j keeps the dialog open with %s", async (reply, text) => {
    answer("POST /admin/kick", reply);
    const onClose = vi.fn();
    render(<KickDialog {...common} onClose={onClose} />);
    fireEvent.click(screen.getByRole("button", { name: "Kick Member" }));
    await flush();
    expect(screen.getByRole("alert").textContent).toBe(text);
    expect(onClose).not.toHaveBeenCalled();
    expect(useAppStore.getState().members[URL]).toHaveLength(1);
  });

  test("success sends the trimmed reason, removes the member and closes", async () => {
    answer("POST /admin/kick", { body: { ok: true } });
    const onClose = vi.fn();
    render(<KickDialog {...common} onClose={onClose} />);
    fireEvent.change(screen.getByPlaceholderText("Enter a reason…"), { target: { value: "  spam " } });
    fireEvent.click(screen.getByRole("button", { name: "Kick Member" }));
    await flush();
    expect(callsTo("POST /admin/kick")[0].body).toEqual({ targetPublicKey: "bobkey", reason: "spam" });
    expect(useAppStore.getState().members[URL]).toEqual([]);
    expect(onClose).toHaveBeenCalled();
  });
});

describe("ban", () => {
  test.each(["0", ""])("a duration of %j is refused before sending", async (amount) => {
    render(<BanDialog {...common} onClose={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: "For a duration" }));
    fireEvent.change(screen.getByLabelText("Length"), { target: { value: amount } });
    fireEvent.click(screen.getByRole("button", { name: "Ban Member" }));
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("Please enter a valid duration");
    expect(callsTo("POST /admin/ban")).toHaveLength(0);
  });

  test("a duration past the last date there is shows why and sends nothing", async () => {
    render(<BanDialog {...common} onClose={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: "For a duration" }));
    fireEvent.change(screen.getByLabelText("Length"), { target: { value: "99999999" } });
    fireEvent.change(screen.getByLabelText("Unit"), { target: { value: "weeks" } });
    fireEvent.click(screen.getByRole("button", { name: "Ban Member" }));
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("That duration is too long — choose a shorter one or a permanent ban");
    expect(callsTo("POST /admin/ban")).toHaveLength(0);
  });

  test("until date without a date is refused", async () => {
    render(<BanDialog {...common} onClose={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: "Until date" }));
    fireEvent.click(screen.getByRole("button", { name: "Ban Member" }));
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("Please select a date");
  });

  test("a permanent ban sends no end", async () => {
    answer("POST /admin/ban", { body: { ok: true } });
    render(<BanDialog {...common} onClose={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: "Ban Member" }));
    await flush();
    expect(callsTo("POST /admin/ban")[0].body).toEqual({ targetPublicKey: "bobkey", banType: "permanent" });
  });
});

describe("timeout", () => {
  test("offers no permanent choice and no weeks; 40 days is sent as 28", async () => {
    answer("POST /moderation/timeout", { body: { ok: true } });
    render(<ModerationActionDialog {...common} action={MODERATION_ACTIONS.timeout} onClose={() => {}} />);
    expect(screen.queryByRole("button", { name: "Permanent" })).toBeNull();
    const units = [...(screen.getByLabelText("Unit") as HTMLSelectElement).options].map((o) => o.textContent);
    expect(units).toEqual(["Hours", "Days"]);
    fireEvent.change(screen.getByLabelText("Length"), { target: { value: "40" } });
    fireEvent.click(screen.getByRole("button", { name: "Timeout" }));
    await flush();
    expect(callsTo("POST /moderation/timeout")[0].body).toEqual({
      targetPublicKey: "bobkey",
      banType: "duration",
      banUntil: new Date(NOW + 28 * 86_400_000).toISOString(),
    });
    expect(useAppStore.getState().members[URL][0].timedOut).toBe(true);
  });

  test("a refused answer without a reason shows the fallback", async () => {
    answer("POST /moderation/chat-ban", { status: 500, body: {} });
    render(<ModerationActionDialog {...common} action={MODERATION_ACTIONS.chatBan} onClose={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: "Chat Ban" }));
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("Action failed");
  });
});
