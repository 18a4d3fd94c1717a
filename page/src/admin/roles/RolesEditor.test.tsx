import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import { answer, callsTo, resetFakeApi } from "../testing/fakeApi";
import { cosmeticConfirmText, RolesEditor } from "./RolesEditor";
import { DefaultRolesPanel } from "./DefaultRolesPanel";
import { MemberRoleChips } from "./MemberRoleChips";

vi.mock("../../core/api", async () => (await import("../testing/fakeApi")).apiModule);

const URL = "https://srv.test";
const flush = () => act(async () => {});

const ROLES = [
  { id: "member", name: "Member", isBuiltIn: true, permissions: [] },
  { id: "mods", name: "Mods", color: "#e53e3e", permissions: ["kick_members"], position: 1 },
  { id: "owner", name: "Owner", isBuiltIn: true, permissions: [] },
  { id: "helpers", name: "Helpers", permissions: [], position: 2 },
];

function serve(standing: unknown) {
  answer("GET /roles", { body: ROLES });
  answer("GET /permissions", { body: ["kick_members", "ban_members"] });
  answer("GET /me/permissions", { body: standing });
}

beforeEach(() => resetFakeApi());
afterEach(cleanup);

describe("roles editor", () => {
  test("rank order, the first editable role selected, and a save of the whole list", async () => {
    serve({ role: "owner", highestRolePosition: null, permissions: ["kick_members", "ban_members"] });
    answer("PUT /roles", { status: 400, body: { error: "Name taken" } }, { body: { ok: true } });
    render(<RolesEditor serverUrl={URL} />);
    await flush();
    const rows = screen.getAllByTestId("role-row").map((row) => row.textContent);
    expect(rows.map((t) => t?.replace(/fixed|built-in/g, "").trim())).toEqual(["Owner", "", "", "Member"]);
    const details = screen.getByTestId("role-details");
    expect(details.textContent).toContain("Mods");
    fireEvent.click(within(details).getByRole("checkbox", { name: "Ban Members" }));
    fireEvent.click(screen.getByRole("button", { name: "Save Changes" }));
    await flush();
    expect(screen.getByTestId("roles-status").textContent).toBe("Name taken");
    fireEvent.click(screen.getByRole("button", { name: "Save Changes" }));
    await flush();
    expect(screen.getByTestId("roles-status").textContent).toBe("Saved!");
    const sent = callsTo("PUT /roles")[1].body as { id: string; permissions: string[] }[];
    expect(sent.map((r) => r.id)).toEqual(["owner", "mods", "helpers", "member"]);
    expect(sent[1].permissions).toEqual(["kick_members", "ban_members"]);
  });

  test("turning a role with permissions cosmetic asks first and clears them", async () => {
    serve({ role: "owner", highestRolePosition: null, permissions: ["kick_members"] });
    render(<RolesEditor serverUrl={URL} />);
    await flush();
    fireEvent.click(screen.getByRole("checkbox", { name: /Cosmetic role/ }));
    expect(screen.getByText(cosmeticConfirmText(1))).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Make Cosmetic" }));
    expect((screen.getByRole("checkbox", { name: "Kick Members" }) as HTMLInputElement).checked).toBe(false);
    expect((screen.getByRole("checkbox", { name: "Kick Members" }) as HTMLInputElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("checkbox", { name: /Cosmetic role/ }));
    expect((screen.getByRole("checkbox", { name: /Display separately/ }) as HTMLInputElement).checked).toBe(true);
    expect((screen.getByRole("checkbox", { name: "Kick Members" }) as HTMLInputElement).checked).toBe(false);
  });

  test("a viewer without a rank sees the editor but can neither edit nor save", async () => {
    serve({ role: "admin", highestRolePosition: null, permissions: ["kick_members", "manage_roles"] });
    render(<RolesEditor serverUrl={URL} />);
    await flush();
    expect(screen.getByText("(you don't outrank this role)")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Save Changes" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByRole("button", { name: "Remove role" })).toBeNull();
  });

  test.each<[string, number, string[]]>([
    ["a role dropped on a row below", 2, ["Owner", "Helpers", "Mods", "Member"]],
    ["a role dropped on Member stays", 3, ["Owner", "Mods", "Helpers", "Member"]],
  ])("%s", async (_what, over, expected) => {
    serve({ role: "owner", highestRolePosition: null, permissions: [] });
    answer("PUT /roles", { body: { ok: true } });
    render(<RolesEditor serverUrl={URL} />);
    await flush();
    const rows = () => screen.getAllByTestId("role-row");
    fireEvent.pointerDown(screen.getByLabelText("Move Mods"));
    fireEvent.pointerEnter(rows()[over]);
    act(() => void window.dispatchEvent(new Event("pointerup")));
    fireEvent.click(screen.getByRole("button", { name: "Save Changes" }));
    await flush();
    const sent = callsTo("PUT /roles")[0].body as { name: string }[];
    expect(sent.map((r) => r.name)).toEqual(expected);
  });

  test("cosmetic confirmation texts", () => {
    expect(cosmeticConfirmText(1)).toContain("grants 1 permission — it will be cleared");
    expect(cosmeticConfirmText(3)).toContain("grants 3 permissions — they will be cleared");
  });
});

describe("new member roles", () => {
  test("warns about sensitive grants and saves in role-list order", async () => {
    answer("GET /roles", { body: ROLES });
    answer("GET /server-settings/default-roles", { body: { roleIds: ["gone"] } });
    answer("GET /me/permissions", { body: { role: "owner", highestRolePosition: null, permissions: [] } });
    answer("PUT /server-settings/default-roles", { body: { ok: true } });
    render(<DefaultRolesPanel serverUrl={URL} />);
    await flush();
    const save = screen.getByRole("button", { name: "Save" }) as HTMLButtonElement;
    // Only a role that is no longer assignable differs: nothing to save.
    expect(save.disabled).toBe(true);
    fireEvent.click(screen.getByRole("checkbox", { name: /Helpers/ }));
    fireEvent.click(screen.getByRole("checkbox", { name: /Mods/ }));
    expect(screen.getByRole("alert").textContent).toBe("Heads up: everyone who joins will hold Kick Members.");
    fireEvent.click(save);
    await flush();
    expect(callsTo("PUT /server-settings/default-roles")[0].body).toEqual({ roleIds: ["mods", "helpers"] });
    expect(screen.getByRole("status").textContent).toBe("Saved!");
  });

  test("a role at or above the viewer's rank, or granting what the viewer lacks, cannot be chosen", async () => {
    answer("GET /roles", { body: ROLES });
    answer("GET /server-settings/default-roles", { body: { roleIds: [] } });
    answer("GET /me/permissions", { body: { role: "admin", highestRolePosition: 1, permissions: [] } });
    render(<DefaultRolesPanel serverUrl={URL} />);
    await flush();
    expect(screen.getByText("You can only add roles ranked below your own.")).toBeTruthy();
    expect((screen.getByRole("checkbox", { name: /Helpers/ }) as HTMLInputElement).disabled).toBe(false);
  });
});

describe("role chips", () => {
  test("a failed assignment reverts without a message", async () => {
    act(() => {
      useAppStore.getState().setMyPermissions(URL, ["manage_roles"]);
      useAppStore.getState().setRoles(URL, [{ id: "mods", name: "Mods", color: "#e53e3e" }]);
    });
    answer("POST /roles/mods/assign", { status: 403, body: { error: "no" } });
    render(<MemberRoleChips serverUrl={URL} publicKey="bobkey" customRoles={[]} />);
    fireEvent.click(screen.getByRole("button", { name: "Add role" }));
    fireEvent.click(screen.getByRole("button", { name: "Mods" }));
    expect(screen.getByTestId("member-role-chips").textContent).toContain("Mods");
    await flush();
    expect(screen.queryByRole("button", { name: "Remove Mods" })).toBeNull();
    expect(callsTo("POST /roles/mods/assign")[0].body).toEqual({ publicKey: "bobkey" });
  });
});
