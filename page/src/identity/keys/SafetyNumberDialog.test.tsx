import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import type { Friend } from "../../core/store/appStore";
import { useAppStore } from "../../core/store/appStore";
import { safetyNumber } from "./safetyNumber";
import { SafetyNumberDialog } from "./SafetyNumberDialog";

const OWN = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
const THEIRS = "ICEiIyQlJicoKSorLC0uLzAxMjM0NTY3ODk6Ozw9Pj8=";

const friend = (fields: Partial<Friend> = {}): Friend => ({
  publicKey: "friend-key",
  username: "bo",
  pfp: "",
  encryptionPublicKey: THEIRS,
  relayServerUrl: "https://one.example",
  since: "2024-01-01T00:00:00.000Z",
  safetyNumberVerified: false,
  crossServerKeyMismatch: false,
  ...fields,
});

beforeEach(() => useAppStore.getState().setFriends([friend()]));
afterEach(cleanup);

describe("SafetyNumberDialog", () => {
  test("shows the number and marks the friend verified", async () => {
    let closed = 0;
    render(<SafetyNumberDialog open onClose={() => closed++} ownBoxPublicKey={OWN} friend={friend()} />);
    expect(await screen.findByText("Verify bo")).toBeTruthy();
    const mark = screen.getByText("Numbers Match — Mark Verified") as HTMLButtonElement;
    await waitFor(() => expect(screen.getByTestId("safety-number").textContent).toBe("18604 69922 06925 77839 46127"));
    expect(mark.disabled).toBe(false);
    expect(screen.queryByText("Already verified ✓")).toBeNull();
    await userEvent.click(mark);
    expect(useAppStore.getState().friends[0].safetyNumberVerified).toBe(true);
    expect(closed).toBe(1);
  });

  test("without a number (no box key yet) the button stays disabled", async () => {
    render(<SafetyNumberDialog open onClose={() => {}} ownBoxPublicKey={OWN} friend={friend({ encryptionPublicKey: "" })} />);
    expect(await screen.findByText("…")).toBeTruthy();
    expect((screen.getByText("Numbers Match — Mark Verified") as HTMLButtonElement).disabled).toBe(true);
  });

  test("shows the verified mark and the cross-server warning", async () => {
    render(
      <SafetyNumberDialog
        open
        onClose={() => {}}
        ownBoxPublicKey={OWN}
        friend={friend({ safetyNumberVerified: true, crossServerKeyMismatch: true })}
      />,
    );
    expect(await screen.findByText("Already verified ✓")).toBeTruthy();
    expect(
      screen.getByText(
        "This contact's key differs between servers you share — extra reason to verify before trusting this conversation.",
      ),
    ).toBeTruthy();
  });

  test("a changed friend key computes the number afresh", async () => {
    const { rerender } = render(<SafetyNumberDialog open onClose={() => {}} ownBoxPublicKey={OWN} friend={friend()} />);
    await waitFor(() => expect(screen.getByTestId("safety-number").textContent).toMatch(/^\d/));
    rerender(<SafetyNumberDialog open onClose={() => {}} ownBoxPublicKey={OWN} friend={friend({ encryptionPublicKey: OWN })} />);
    const expected = await safetyNumber(OWN, OWN);
    await waitFor(() => expect(screen.getByTestId("safety-number").textContent).toBe(expected));
  });
});
