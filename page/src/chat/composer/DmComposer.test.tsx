import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DmComposer, type DmComposerProps } from "./DmComposer";
import { useDraftsStore } from "./drafts";
import { clipboard, dataEvent, picture, renderWithIdentity } from "./testing/harness";

beforeEach(() => useDraftsStore.setState({ drafts: {} }));
afterEach(cleanup);

function setup(props: Partial<DmComposerProps> = {}) {
  const all: DmComposerProps = { friendPublicKey: "friend-a", placeholder: "Message Ann", onSend: () => true, ...props };
  const view = renderWithIdentity(<DmComposer {...all} />);
  const field = () => screen.getByLabelText("Message") as HTMLTextAreaElement;
  return { field, rerender: (next: Partial<DmComposerProps>) => view.rerenderWithIdentity(<DmComposer {...all} {...next} />) };
}

describe("drafts", () => {
  it("keeps one draft per friend while conversations switch", () => {
    const { field, rerender } = setup();
    fireEvent.change(field(), { target: { value: "for a" } });
    rerender({ friendPublicKey: "friend-b" });
    expect(field().value).toBe("");
    fireEvent.change(field(), { target: { value: "for b" } });
    rerender({ friendPublicKey: "friend-a" });
    expect(field().value).toBe("for a");
    expect(useDraftsStore.getState().drafts).toEqual({ "friend-a": "for a", "friend-b": "for b" });
  });

  it("removes an entry set to empty text", () => {
    useDraftsStore.getState().setDraft("k", "x");
    useDraftsStore.getState().setDraft("k", "");
    expect(useDraftsStore.getState().drafts).toEqual({});
  });
});

describe("sending", () => {
  it("sends the trimmed draft on Enter and removes it when taken", async () => {
    const onSend = vi.fn(async () => true);
    const { field } = setup({ onSend });
    expect((screen.getByText("Send") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(field(), { target: { value: "  hi  " } });
    await act(async () => void fireEvent.keyDown(field(), { key: "Enter" }));
    expect(onSend).toHaveBeenCalledWith("hi");
    expect(field().value).toBe("");
  });

  it("keeps the draft when the send is refused, and keeps text typed meanwhile", async () => {
    let accept!: (taken: boolean) => void;
    const onSend = vi.fn(() => new Promise<boolean>((resolve) => (accept = resolve)));
    const { field } = setup({ onSend });
    fireEvent.change(field(), { target: { value: "one" } });
    fireEvent.click(screen.getByText("Send"));
    await act(async () => accept(false));
    expect(field().value).toBe("one");
    fireEvent.click(screen.getByText("Send"));
    fireEvent.change(field(), { target: { value: "one two" } });
    await act(async () => accept(true));
    expect(field().value).toBe("one two");
  });

  it("inserts a line break with Shift+Enter", () => {
    const onSend = vi.fn(() => true);
    const { field } = setup({ onSend });
    fireEvent.change(field(), { target: { value: "a" } });
    expect(fireEvent.keyDown(field(), { key: "Enter", shiftKey: true })).toBe(true);
    expect(onSend).not.toHaveBeenCalled();
  });
});

describe("keys", () => {
  it("cancels a reply with Escape and shows what it replies to", () => {
    const onCancelReply = vi.fn();
    const { field } = setup({ replyTo: { senderName: "Bea", content: "lunch?" }, onCancelReply });
    expect(screen.getByTestId("reply-bar").textContent).toBe("Replying to Bea — lunch?Cancel reply");
    fireEvent.keyDown(field(), { key: "Escape" });
    fireEvent.click(screen.getByText("Cancel reply"));
    expect(onCancelReply).toHaveBeenCalledTimes(2);
  });

  it("asks to edit the last message with Arrow up in an empty field, suppressing the key only when there was one", () => {
    const onEditLastMessage = vi.fn().mockReturnValueOnce(true).mockReturnValueOnce(false);
    const { field } = setup({ onEditLastMessage });
    expect(fireEvent.keyDown(field(), { key: "ArrowUp" })).toBe(false);
    expect(fireEvent.keyDown(field(), { key: "ArrowUp" })).toBe(true);
    fireEvent.change(field(), { target: { value: "x" } });
    fireEvent.keyDown(field(), { key: "ArrowUp" });
    expect(onEditLastMessage).toHaveBeenCalledTimes(2);
  });

  it("takes typing and pasted text from elsewhere but ignores a pasted picture", () => {
    const { field } = setup();
    field().blur();
    fireEvent(document.body, dataEvent("paste", clipboard([{ type: "image/png", file: picture("p.png") }])));
    expect(field().value).toBe("");
    fireEvent.keyDown(document.body, { key: "h" });
    field().blur();
    fireEvent(document.body, dataEvent("paste", clipboard([], "ey")));
    expect(field().value).toBe("hey");
    expect(useDraftsStore.getState().drafts["friend-a"]).toBe("hey");
  });
});
