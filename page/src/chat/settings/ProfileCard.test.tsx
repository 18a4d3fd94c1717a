import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { configureApiClient } from "../../core/api";
import { useAppStore } from "../../core/store/appStore";
import { IdentityContext } from "../../identity";
import { ME, OTHER, SERVER } from "../messages/testing/fixtures";
import { identityValue, serveApi } from "../messages/testing/viewHarness";
import { InsecureConnectionWarning, INSECURE_TEXT } from "./InsecureConnectionWarning";
import { ProfileCard } from "./ProfileCard";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  configureApiClient(null);
  useAppStore.setState({ myPermissions: {}, friends: [] });
});

const flush = () =>
  act(async () => {
    for (let i = 0; i < 30; i++) await Promise.resolve();
  });

const anchor = { left: 10, top: 10, right: 50, bottom: 50 };
const other = { publicKey: OTHER, username: "otto", nickname: "Otto the Great", role: "member", joinedAt: "2024-03-05T12:00:00Z" };

function show(user = other) {
  const onClose = vi.fn();
  render(
    <IdentityContext.Provider value={identityValue()}>
      <ProfileCard user={user} anchor={anchor} serverUrl={SERVER} onClose={onClose} />
    </IdentityContext.Provider>,
  );
  return onClose;
}

describe("ProfileCard", () => {
  test("names, roles, join date and the friend control of another user", async () => {
    serveApi(() => ({ banner: null, global: null, mode: "none", server: null }));
    show();
    await flush();
    expect(screen.getByText("Otto the Great")).toBeTruthy();
    expect(screen.getByText("otto")).toBeTruthy();
    expect(screen.getByText("member")).toBeTruthy();
    expect(screen.getByText("Member Since")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Add Friend" })).toBeTruthy();
  });

  test("the own card has no friend control", async () => {
    serveApi(() => ({ banner: null }));
    show({ ...other, publicKey: ME });
    await flush();
    expect(screen.queryByRole("button", { name: "Add Friend" })).toBeNull();
  });

  test("removing a banner asks first, then clears it", async () => {
    useAppStore.getState().setMyPermissions(SERVER, ["remove_banners"]);
    const calls = serveApi((method) => (method === "GET" ? { banner: "https://b/other.png", mode: "server" } : {}));
    show();
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Remove banner" }));
    expect(calls.filter((c) => c.method === "DELETE")).toHaveLength(0);
    fireEvent.click(screen.getByRole("button", { name: "Confirm removal" }));
    await flush();
    expect(calls.filter((c) => c.method === "DELETE").map((c) => c.path)).toEqual([`/members/${OTHER}/banner`]);
    expect(screen.queryByRole("button", { name: "Remove banner" })).toBeNull();
  });

  test("Escape closes the card", async () => {
    serveApi(() => ({}));
    const onClose = show();
    await flush();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).toHaveBeenCalled();
  });
});

describe("InsecureConnectionWarning", () => {
  test.each([
    ["http://chat.example.com", true],
    ["https://chat.example.com", false],
    ["http://192.168.1.4:3000", false],
    [null, false],
  ])("%s → shown %s", (url, shown) => {
    render(<InsecureConnectionWarning serverUrl={url} />);
    expect(screen.queryByText(INSECURE_TEXT) !== null).toBe(shown);
    cleanup();
  });
});

describe("actions of other screens", () => {
  test("show on another user's card with its server and key", async () => {
    const { provideProfileCardAction } = await import("./cardActions");
    const stop = provideProfileCardAction((p) => <button type="button">{`Kick ${p.user.username} from ${p.serverUrl}`}</button>);
    serveApi(() => ({}));
    show();
    await flush();
    expect(screen.getByRole("button", { name: `Kick otto from ${SERVER}` })).toBeTruthy();
    act(() => stop());
    expect(screen.queryByRole("button", { name: /Kick/ })).toBeNull();
  });
});
