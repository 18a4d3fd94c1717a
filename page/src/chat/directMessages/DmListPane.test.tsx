import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import { useAppStore, type Friend } from "../../core/store/appStore";
import { DmListPane, MISMATCH_TOOLTIP } from "./DmListPane";
import { NO_KEY_TOOLTIP } from "./DmHeader";

const friend = (key: string, patch: Partial<Friend> = {}): Friend => ({
  publicKey: key,
  username: `user ${key}`,
  pfp: "",
  encryptionPublicKey: "box",
  relayServerUrl: "https://relay",
  since: "",
  safetyNumberVerified: false,
  crossServerKeyMismatch: false,
  ...patch,
});

afterEach(cleanup);
beforeEach(() => {
  useAppStore.setState({ friends: [], dmUnread: {}, incomingFriendRequests: {}, activeDmFriendPublicKey: null });
});

describe("DmListPane", () => {
  test("without friends it says so", () => {
    render(<DmListPane />);
    expect(screen.getByText("DIRECT MESSAGES")).toBeTruthy();
    expect(screen.getByText("No direct messages yet")).toBeTruthy();
    expect(screen.queryByText("INCOMING FRIEND REQUESTS")).toBeNull();
  });

  const badges: [number, string | null][] = [
    [0, null],
    [7, "7"],
    [99, "99"],
    [100, "99+"],
  ];
  test.each(badges)("an unread count of %i shows %s", (count, shown) => {
    useAppStore.setState({ friends: [friend("a")], dmUnread: { a: count } });
    render(<DmListPane />);
    expect(screen.queryByTestId("dm-unread")?.textContent ?? null).toBe(shown);
  });

  test("key states show as signs, requests of every server are listed, and a row opens the conversation", async () => {
    useAppStore.setState({
      friends: [friend("a", { encryptionPublicKey: "" }), friend("b", { crossServerKeyMismatch: true })],
      incomingFriendRequests: {
        "https://one": [{ id: "1", requesterId: "x", requesterUsername: "xena", requesterPfp: "", requesterEncryptionPublicKey: "", createdAt: "", serverUrl: "https://one" }],
        "https://two": [{ id: "1", requesterId: "y", requesterUsername: "yuri", requesterPfp: "", requesterEncryptionPublicKey: "", createdAt: "", serverUrl: "https://two" }],
      },
    });
    render(<DmListPane />);
    expect(screen.getByLabelText(NO_KEY_TOOLTIP)).toBeTruthy();
    expect(screen.getByLabelText(MISMATCH_TOOLTIP)).toBeTruthy();
    expect(screen.getAllByTestId("friend-request").map((row) => row.textContent)).toEqual(["xenaAcceptReject", "yuriAcceptReject"]);
    await userEvent.click(screen.getByText("user b"));
    expect(useAppStore.getState().activeDmFriendPublicKey).toBe("b");
  });
});
