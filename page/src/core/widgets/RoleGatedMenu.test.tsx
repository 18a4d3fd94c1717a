import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAppStore } from "../store/appStore";
import type { RoleGatedOption } from "./menuOption";
import { badgeText, isOptionVisible } from "./roleGate";
import { RoleGatedMenu } from "./RoleGatedMenu";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
  Object.assign(window, { innerWidth: 1200, innerHeight: 800 });
  useAppStore.getState().setMotionPreference("smooth");
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const option = (extra: Partial<RoleGatedOption>): RoleGatedOption => ({ label: "x", action: () => {}, ...extra });

describe("isOptionVisible", () => {
  it.each<[string, Partial<RoleGatedOption>, "owner" | "admin" | "member" | undefined, string[], boolean]>([
    ["any listed permission", { minPermission: ["manage_emojis", "update_server"] }, undefined, ["update_server"], true],
    ["no listed permission", { minPermission: "manage_emojis" }, "owner", ["update_server"], false],
    ["permission decides over role", { minPermission: "manage_emojis", minRole: "member" }, "owner", [], false],
    ["role without a current role", { minRole: "admin" }, undefined, [], false],
    ["owner for admin", { minRole: "admin" }, "owner", [], true],
    ["member for admin", { minRole: "admin" }, "member", [], false],
    ["admin for admin", { minRole: "admin" }, "admin", [], true],
    ["no requirement", {}, undefined, [], true],
  ])("%s", (_what, extra, role, held, expected) => {
    expect(isOptionVisible(option(extra), role, new Set(held))).toBe(expected);
  });

  it.each([
    [100, "99+"],
    [99, "99"],
    [0, "0"],
  ])("badge %i shows %s", (count, text) => {
    expect(badgeText(count)).toBe(text);
  });
});

function renderMenu(options: RoleGatedOption[], props: Partial<Parameters<typeof RoleGatedMenu>[0]> = {}) {
  render(
    <RoleGatedMenu
      options={options}
      trigger={({ toggle, isOpen }) => (
        <button onClick={toggle} aria-expanded={isOpen}>
          Menu
        </button>
      )}
      {...props}
    />,
  );
  return screen.getByText("Menu");
}

const menu = () => screen.queryByTestId("role-gated-menu");

describe("RoleGatedMenu", () => {
  it("shows only the visible options, with a badge pill", () => {
    const trigger = renderMenu(
      [
        { label: "Join requests", action: () => {}, badge: 100, minPermission: "approve_members" },
        { label: "Settings", action: () => {}, minRole: "admin" },
        { label: "Leave", action: () => {}, destructive: true },
      ],
      { currentRole: "member", permissions: ["approve_members"] },
    );
    fireEvent.click(trigger);
    expect(screen.getAllByRole("menuitem").map((row) => row.textContent)).toEqual(["Join requests99+", "Leave"]);
    const badge = screen.getByTestId("menu-badge");
    expect([badge.style.height, badge.style.minWidth, badge.style.fontSize, badge.style.color]).toEqual([
      "18px",
      "18px",
      "10px",
      "rgb(255, 255, 255)",
    ]);
  });

  it("pops in over 140 ms and out over 100 ms, keeping its place while closing", () => {
    const trigger = renderMenu([option({ label: "One" })]);
    fireEvent.click(trigger);
    expect(menu()!.style.opacity).toBe("0");
    expect(menu()!.style.transition).toBe(
      "opacity 140ms cubic-bezier(0.16, 1, 0.3, 1), transform 140ms cubic-bezier(0.16, 1, 0.3, 1)",
    );
    act(() => vi.advanceTimersByTime(40));
    expect(menu()!.style.opacity).toBe("1");
    const left = menu()!.style.left;
    fireEvent.click(trigger);
    expect(menu()!.style.opacity).toBe("0");
    expect(menu()!.style.pointerEvents).toBe("none");
    expect(menu()!.style.transition).toBe("opacity 100ms cubic-bezier(0.4, 0, 1, 1), transform 100ms cubic-bezier(0.4, 0, 1, 1)");
    expect(menu()!.style.left).toBe(left);
    act(() => vi.advanceTimersByTime(99));
    expect(menu()).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(menu()).toBeNull();
  });

  it("appears and disappears without delay when motion is snappy", () => {
    act(() => useAppStore.getState().setMotionPreference("snappy"));
    const trigger = renderMenu([option({ label: "One" })]);
    fireEvent.click(trigger);
    expect(menu()!.style.transition).toBe("opacity 0ms cubic-bezier(0.16, 1, 0.3, 1), transform 0ms cubic-bezier(0.16, 1, 0.3, 1)");
    fireEvent.click(trigger);
    expect(menu()).toBeNull();
  });

  it("closes on Escape and on a click outside, and runs a chosen row before closing", () => {
    const action = vi.fn();
    const trigger = renderMenu([option({ label: "One", action })]);
    fireEvent.click(trigger);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(trigger.getAttribute("aria-expanded")).toBe("false");
    fireEvent.click(trigger);
    act(() => vi.advanceTimersByTime(0));
    fireEvent.click(document.body);
    expect(trigger.getAttribute("aria-expanded")).toBe("false");
    fireEvent.click(trigger);
    act(() => vi.advanceTimersByTime(200));
    fireEvent.click(screen.getByText("One"));
    expect(action).toHaveBeenCalledTimes(1);
    expect(trigger.getAttribute("aria-expanded")).toBe("false");
  });

  it("opens above the trigger near the bottom of the window, from the bottom", () => {
    const trigger = renderMenu([option({}), option({}), option({}), option({})]);
    trigger.getBoundingClientRect = () => ({ left: 50, bottom: 760, top: 730, right: 120, width: 70, height: 30, x: 50, y: 730, toJSON: () => ({}) });
    fireEvent.click(trigger);
    expect(menu()!.style.top).toBe("638px");
    expect(menu()!.style.transformOrigin).toBe("bottom");
    expect(menu()!.style.transform).toBe("translateY(6px) scale(0.96)");
  });
});
