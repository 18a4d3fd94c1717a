import { act, cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore, type Friend } from "../../core/store/appStore";

const history = vi.hoisted(() => ({ openConversation: vi.fn(async () => false), loadOlderHistory: vi.fn(), fetchMissingBoxKey: vi.fn() }));
vi.mock("./dmHistory", () => history);
const send = vi.hoisted(() => ({ sendDmText: vi.fn(() => null as string | null), transmitDm: vi.fn(async () => ({})), transmitDmAction: vi.fn(async () => true) }));
vi.mock("./dmSend", () => send);

import { useDraftsStore } from "../composer";
import { encodeDmPayload } from "./format";
import { TestIdentityProvider } from "../servers/testing/identityProvider";
import { UserInteractionProvider } from "../../core/UserInteractionProvider";
import { DmConversationView } from "./DmConversationView";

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
const me = { publicKey: "me", username: "mo", servers: [], sessionTokens: {}, favGifs: [] };
const REF = "c".repeat(32);

function show() {
  return render(
    <TestIdentityProvider identity={me}>
      <UserInteractionProvider>
        <DmConversationView />
      </UserInteractionProvider>
    </TestIdentityProvider>,
  );
}

afterEach(cleanup);
beforeEach(() => {
  vi.clearAllMocks();
  useDraftsStore.setState({ drafts: {} });
  useAppStore.setState({ friends: [friend], activeDmFriendPublicKey: "fk", dmCache: {} });
  useAppStore.getState().setDirectMessages("fk", [
    { id: 1, senderId: "me", recipientId: "fk", content: encodeDmPayload({ t: "msg", body: "my words" }, "me"), timestamp: "2024-01-01T00:00:00Z", signature: "", ref: REF },
    { id: 2, senderId: "fk", recipientId: "me", content: "[Unable to decrypt message]", timestamp: "2024-01-01T00:01:00Z", signature: "" },
  ]);
});

describe("DmConversationView", () => {
  test("without an open friend it invites to pick one", () => {
    useAppStore.setState({ activeDmFriendPublicKey: null });
    show();
    expect(screen.getByText("Select a conversation or start a new one.")).toBeTruthy();
  });

  const blocked: [string, Partial<Friend>, string][] = [
    ["no box key", { encryptionPublicKey: "" }, "fay hasn't finished setting up encryption yet — you'll be able to message them once they have."],
    ["an unverified mismatch", { crossServerKeyMismatch: true }, "fay's key differs between servers you share — verify their safety number before you can send."],
  ];
  test.each(blocked)("with %s the composer is replaced by the reason", (_name, patch, text) => {
    useAppStore.setState({ friends: [{ ...friend, ...patch }] });
    show();
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByTestId("dm-composer")).toBeNull();
  });

  test("the fold is shown and the composer sends the trimmed text", async () => {
    show();
    expect(screen.getByText("my words")).toBeTruthy();
    expect(screen.getByText("[Unable to decrypt message]")).toBeTruthy();
    await userEvent.type(screen.getByPlaceholderText("Message @fay"), "  hello  {Enter}");
    expect(send.sendDmText).toHaveBeenCalledWith(expect.objectContaining({ publicKey: "me" }), "fk", "hello", undefined);
  });

  test("a refused send shows its reason and keeps the draft", async () => {
    send.sendDmText.mockReturnValueOnce("Message is too long (max ~2900 bytes).");
    show();
    const field = screen.getByPlaceholderText("Message @fay") as HTMLTextAreaElement;
    await userEvent.type(field, "long{Enter}");
    expect(screen.getByTestId("dm-error").textContent).toBe("Message is too long (max ~2900 bytes).");
    expect(field.value).toBe("long");
  });

  test("ArrowUp in an empty composer edits my last message; emptying it asks before deleting", async () => {
    show();
    await userEvent.click(screen.getByPlaceholderText("Message @fay"));
    await userEvent.keyboard("{ArrowUp}");
    const editor = document.querySelector(".inline-editor textarea") as HTMLTextAreaElement;
    expect(editor.value).toBe("my words");
    await userEvent.clear(editor);
    await userEvent.keyboard("{Enter}");
    expect(screen.getByText("Delete this message?")).toBeTruthy();
    await userEvent.click(screen.getByText("Keep editing"));
    expect(document.querySelector(".inline-editor")).not.toBeNull();
    expect(send.transmitDmAction).not.toHaveBeenCalled();
    await userEvent.click(document.querySelector(".inline-editor textarea")!);
    await userEvent.keyboard("{Enter}");
    await userEvent.click(screen.getByText("Delete"));
    expect(send.transmitDmAction).toHaveBeenCalledWith(expect.anything(), "fk", expect.objectContaining({ t: "del", ref: REF }));
    expect(document.querySelector(".inline-editor")).toBeNull();
  });

  test("an edit to a new text is transmitted with the entry's reference", async () => {
    show();
    await userEvent.click(screen.getByPlaceholderText("Message @fay"));
    await userEvent.keyboard("{ArrowUp}");
    const editor = document.querySelector(".inline-editor textarea") as HTMLTextAreaElement;
    await userEvent.clear(editor);
    await userEvent.type(editor, "better words{Enter}");
    await act(async () => {});
    expect(send.transmitDm).toHaveBeenCalledWith(expect.anything(), "fk", expect.objectContaining({ t: "edit", ref: REF, body: "better words" }));
  });
});
