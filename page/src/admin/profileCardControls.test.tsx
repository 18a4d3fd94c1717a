import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, expect, test, vi } from "vitest";
import { configureApiClient } from "../core/api";
import { useAppStore } from "../core/store/appStore";
import { IdentityContext } from "../identity";
import { OTHER, ProfileCard, SERVER, identityValue, serveApi } from "../chat/testing";
import { registerProfileCardControls } from "./profileCardControls";

beforeAll(() => registerProfileCardControls());
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  configureApiClient(null);
  useAppStore.setState({ myPermissions: {}, members: {} });
});

const flush = () =>
  act(async () => {
    for (let i = 0; i < 30; i++) await Promise.resolve();
  });

const member = { publicKey: OTHER, username: "otto", role: "member", customRoles: [{ id: "mods", name: "Mods", color: "#38b2ac" }] };

function show(user: typeof member) {
  serveApi(() => ({ banner: null, global: null, mode: "none", server: null }));
  render(
    <IdentityContext.Provider value={identityValue()}>
      <ProfileCard user={user} anchor={{ left: 10, top: 10, right: 50, bottom: 50 }} serverUrl={SERVER} onClose={() => {}} />
    </IdentityContext.Provider>,
  );
}

test.each([
  ["a member, by a holder of both permissions", member, ["kick_members", "ban_members"], ["Kick", "Ban"]],
  ["a member, by a holder of kick only", member, ["kick_members"], ["Kick"]],
  ["a member, by someone without them", member, [], []],
  ["the owner, whatever the viewer holds", { ...member, role: "owner" }, ["kick_members", "ban_members"], []],
])("the card offers moderation on %s", async (_what, user, permissions, buttons) => {
  useAppStore.getState().setMyPermissions(SERVER, permissions);
  show(user);
  await flush();
  expect(screen.queryAllByRole("button").map((b) => b.textContent).filter((t) => t === "Kick" || t === "Ban")).toEqual(buttons);
});

test("the card's roles are the member's role chips; Kick opens its dialog over the card", async () => {
  useAppStore.getState().setMyPermissions(SERVER, ["kick_members"]);
  show(member);
  await flush();
  expect(screen.getByTestId("member-role-chips").textContent).toContain("Mods");
  fireEvent.click(screen.getByText("Kick"));
  expect(await screen.findByRole("dialog", { name: "Kick otto" }, { timeout: 5_000 })).toBeTruthy();
});
