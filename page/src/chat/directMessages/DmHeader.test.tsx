import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore, type Friend } from "../../core/store/appStore";

const actions = vi.hoisted(() => ({ friendActions: { removeFriendship: vi.fn(), block: vi.fn() } }));
vi.mock("../friends/friendActions", () => actions);

import { TestIdentityProvider } from "../servers/testing/identityProvider";
import { DmHeader, MISMATCH_WARNING, NO_KEY_TOOLTIP } from "./DmHeader";

const friend: Friend = {
  publicKey: "fk",
  username: "fay",
  pfp: "",
  encryptionPublicKey: "box",
  relayServerUrl: "https://relay",
  since: "",
  safetyNumberVerified: false,
  crossServerKeyMismatch: false,
};
const me = { publicKey: "me", username: "mo", servers: [{ id: "1", name: "A", url: "https://relay" }], sessionTokens: {}, favGifs: [] };
const show = () =>
  render(
    <TestIdentityProvider identity={me}>
      <DmHeader />
    </TestIdentityProvider>,
  );

afterEach(cleanup);
beforeEach(() => {
  vi.clearAllMocks();
  useAppStore.setState({ friends: [friend], activeDmFriendPublicKey: "fk", presences: {} });
});

describe("DmHeader", () => {
  test("shows the friend, offline without a presence, and the verify button", () => {
    show();
    expect(screen.getByText("fay")).toBeTruthy();
    expect(screen.getByTestId("dm-header-status").textContent).toBe("offline");
    expect(screen.getByLabelText("Verify safety number")).toBeTruthy();
    expect(screen.queryByLabelText(MISMATCH_WARNING)).toBeNull();
  });

  test("a mismatch warns, and a friend without a box key shows the clock instead of the shield", () => {
    useAppStore.setState({ friends: [{ ...friend, crossServerKeyMismatch: true, encryptionPublicKey: "" }], presences: { fk: "away" } });
    show();
    expect(screen.getByLabelText(MISMATCH_WARNING)).toBeTruthy();
    expect(screen.getByLabelText(NO_KEY_TOOLTIP)).toBeTruthy();
    expect(screen.queryByLabelText("Verify safety number")).toBeNull();
    expect(screen.getByTestId("dm-header-status").textContent).toBe("away");
  });

  test("a failed block shows its reason until dismissed", async () => {
    actions.friendActions.block.mockRejectedValue(new Error("Could not reach any server to block this user — check your connection and try again"));
    show();
    await userEvent.click(screen.getByLabelText("Conversation menu"));
    fireEvent.click(screen.getByText("Block User"));
    expect((await screen.findByRole("alert")).textContent).toContain("Could not reach any server");
    expect(actions.friendActions.block).toHaveBeenCalledWith(me.servers, "fk");
    await userEvent.click(screen.getByText("Dismiss"));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  test("a failed removal without a reason shows the fallback", async () => {
    actions.friendActions.removeFriendship.mockRejectedValue(new Error(""));
    show();
    await userEvent.click(screen.getByLabelText("Conversation menu"));
    fireEvent.click(screen.getByText("Remove Friend"));
    expect((await screen.findByRole("alert")).textContent).toContain("Failed to remove friend");
    expect(actions.friendActions.removeFriendship).toHaveBeenCalledWith("https://relay", "fk");
  });
});
