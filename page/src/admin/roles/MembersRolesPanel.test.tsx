import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { UserInteractionProvider } from "../../core/UserInteractionProvider";
import { answer, callsTo, resetFakeApi } from "../testing/fakeApi";
import { MembersRolesPanel } from "./MembersRolesPanel";
import { IntegrationsTab } from "../serverSettings/IntegrationsTab";
import { useAppStore } from "../../core/store/appStore";

vi.mock("../../core/api", async () => (await import("../testing/fakeApi")).apiModule);

const URL = "https://srv.test";
const flush = () => act(async () => {});

beforeEach(() => {
  resetFakeApi();
  answer("GET /members", {
    body: [
      { publicKey: "o", username: "olga", role: "owner", customRoles: [] },
      { publicKey: "b", username: "bob", role: "member", nickname: "Bobby", customRoles: [{ id: "mods", name: "Mods", color: "#e53e3e" }] },
    ],
  });
  answer("GET /roles", { body: [{ id: "owner", name: "Owner", isBuiltIn: true }, { id: "mods", name: "Mods" }, { id: "vip", name: "VIP" }] });
});
afterEach(cleanup);

describe("members and roles", () => {
  test("counts members, offers only assignable roles not held, and shows a refused assignment", async () => {
    answer("POST /roles/vip/assign", { status: 403, body: {} }, { body: { ok: true } });
    render(
      <UserInteractionProvider>
        <MembersRolesPanel serverUrl={URL} />
      </UserInteractionProvider>,
    );
    await flush();
    expect(screen.getByText("2 members")).toBeTruthy();
    const [, bobRow] = screen.getAllByTestId("member-role-row");
    expect(bobRow.textContent).toContain("Bobby");
    fireEvent.click(bobRow.querySelector('[title="Add role"]')!);
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual(["VIP"]);
    fireEvent.click(screen.getByRole("option", { name: "VIP" }));
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("Could not assign role.");
    fireEvent.click(bobRow.querySelector('[title="Add role"]')!);
    fireEvent.click(screen.getByRole("option", { name: "VIP" }));
    await flush();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(bobRow.textContent).toContain("VIP");
    expect(callsTo("POST /roles/vip/assign")[1].body).toEqual({ publicKey: "b" });
  });
});

describe("integrations", () => {
  test("the key is sent trimmed, never shown, and clearing it says so", async () => {
    act(() => useAppStore.getState().setMyPermissions(URL, ["manage_server"]));
    answer("GET /server-settings", { body: { gifApiKeySet: false } });
    answer("PATCH /server-settings", { body: { ok: true } });
    render(<IntegrationsTab serverUrl={URL} />);
    await flush();
    expect(screen.getByText("No key set — GIF picker is disabled.")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("Paste API key…"), { target: { value: "  k123  " } });
    fireEvent.click(screen.getByRole("button", { name: "Save Key" }));
    await flush();
    expect(callsTo("PATCH /server-settings")[0].body).toEqual({ gifApiKey: "k123" });
    expect(screen.getByText("A key is currently configured.")).toBeTruthy();
    expect((screen.getByPlaceholderText("Enter new key to replace…") as HTMLInputElement).value).toBe("");
    fireEvent.click(screen.getByRole("button", { name: "Clear Key" }));
    await flush();
    expect(callsTo("PATCH /server-settings")[1].body).toEqual({ gifApiKey: "" });
    expect(screen.getByRole("status").textContent).toBe("Cleared.");
    expect(useAppStore.getState().cache[URL]?.gifEnabled).toBe(false);
  });
});
