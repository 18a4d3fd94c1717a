import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { useAppStore } from "../store/appStore";
import { normalizePermissionStanding } from "./permissionIds";
import { useHasPermission, useMyPermissions } from "./useMyPermissions";

const A = "https://a.example";
const B = "https://b.example";

afterEach(cleanup);

describe("useMyPermissions", () => {
  it("is empty without a server or an entry", () => {
    expect(renderHook(() => useMyPermissions(null)).result.current.size).toBe(0);
    expect(renderHook(() => useMyPermissions("https://none.example")).result.current.size).toBe(0);
  });

  it("keeps the same set while the stored list is the same, and re-renders only for its server", () => {
    act(() => useAppStore.getState().setMyPermissions(A, ["update_server", "manage_emojis"]));
    let renders = 0;
    const { result } = renderHook(() => {
      renders++;
      return useMyPermissions(A);
    });
    const first = result.current;
    expect([...first]).toEqual(["update_server", "manage_emojis"]);
    act(() => useAppStore.getState().setMyPermissions(B, ["kick_members"]));
    expect(result.current).toBe(first);
    expect(renders).toBe(1);
    act(() => useAppStore.getState().setMyPermissions(A, ["kick_members"]));
    expect(result.current).not.toBe(first);
    expect(result.current.has("kick_members")).toBe(true);
  });
});

describe("useHasPermission", () => {
  it("answers whether that server's list holds the id", () => {
    act(() => useAppStore.getState().setMyPermissions(A, ["update_server"]));
    expect(renderHook(() => useHasPermission(A, "update_server")).result.current).toBe(true);
    expect(renderHook(() => useHasPermission(A, "manage_server")).result.current).toBe(false);
    expect(renderHook(() => useHasPermission(null, "update_server")).result.current).toBe(false);
  });
});

describe("normalizePermissionStanding", () => {
  it.each([
    [{ role: "owner", highestRolePosition: 0, permissions: ["a"] }, { role: "owner", highestRolePosition: 0, permissions: ["a"] }],
    [{ role: "moderator", highestRolePosition: "1", permissions: "all" }, { role: "member", highestRolePosition: null, permissions: [] }],
    [null, { role: "member", highestRolePosition: null, permissions: [] }],
    [{ role: "admin", permissions: ["x", 3] }, { role: "admin", highestRolePosition: null, permissions: ["x"] }],
  ])("%o → %o", (input, expected) => {
    expect(normalizePermissionStanding(input)).toEqual(expected);
  });
});
