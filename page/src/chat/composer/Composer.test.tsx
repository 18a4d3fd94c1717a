import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { createRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { channelKey, useAppStore, type ChatMessage, type Member } from "../../core/store/appStore";
import { Composer, type ComposerHandle, type ComposerProps } from "./Composer";
import { clipboard, dataEvent, ME, picture, renderWithIdentity, stubObjectUrls } from "./testing/harness";

const socket = vi.hoisted(() => ({ open: true, sent: [] as Record<string, unknown>[] }));
vi.mock("../../core/realtime", async (original) => ({
  ...(await original<typeof import("../../core/realtime")>()),
  sendSocketMessage: (_url: string, message: Record<string, unknown>) => {
    if (socket.open) socket.sent.push(message);
    return socket.open;
  },
}));

const S = "https://chat.example";
const EVIE = "E".repeat(43);
const members: Member[] = [
  { publicKey: EVIE, username: "evelyn", nickname: "Evie" },
  { publicKey: "B".repeat(43), username: "bob" },
];

let onSend: ReturnType<typeof vi.fn<ComposerProps["onSend"]>>;
let revoked: string[];
beforeEach(() => {
  onSend = vi.fn();
  socket.open = true;
  socket.sent = [];
  revoked = stubObjectUrls();
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(1_000_000);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function setup(props: Partial<ComposerProps> = {}) {
  const ref = createRef<ComposerHandle>();
  const all: ComposerProps = { serverUrl: S, channelId: "c1", onSend, members, ...props };
  const view = renderWithIdentity(<Composer ref={ref} {...all} />);
  const field = screen.getByLabelText("Message") as HTMLTextAreaElement;
  return { ref, field, view, rerender: (next: Partial<ComposerProps>) => view.rerenderWithIdentity(<Composer ref={ref} {...all} {...next} />) };
}

const type = (field: HTMLTextAreaElement, value: string) => {
  fireEvent.change(field, { target: { value, selectionStart: value.length, selectionEnd: value.length } });
};
const key = (field: HTMLTextAreaElement, k: string, extra: Partial<KeyboardEventInit> = {}) => fireEvent.keyDown(field, { key: k, ...extra });
const options = () => screen.queryAllByRole("option").map((o) => o.textContent);

describe("length", () => {
  it("shows what is left from 200 on, red at 0, and refuses to send above 1,024", () => {
    const { field } = setup();
    type(field, "x".repeat(823));
    expect(screen.queryByTestId("composer-counter")).toBeNull();
    type(field, "x".repeat(1_000));
    expect(screen.getByTestId("composer-counter").textContent).toBe("24");
    type(field, "x".repeat(1_024));
    const counter = screen.getByTestId("composer-counter");
    expect(counter.textContent).toBe("0");
    expect(counter.style.color).toBe("rgb(229, 72, 77)");
    expect((screen.getByLabelText("Send message") as HTMLButtonElement).disabled).toBe(false);
    expect(screen.queryByTestId("composer-too-long")).toBeNull();
    type(field, "x".repeat(1_025));
    expect((screen.getByLabelText("Send message") as HTMLButtonElement).disabled).toBe(true);
    key(field, "Enter");
    expect(onSend).not.toHaveBeenCalled();
    expect(screen.getByTestId("composer-counter").textContent).toBe("-1");
  });

  it.each([
    ["typed or pasted into the field", (field: HTMLTextAreaElement, text: string) => type(field, text)],
    ["pasted elsewhere in the window", (field: HTMLTextAreaElement, text: string) => {
      field.blur();
      fireEvent(document.body, dataEvent("paste", clipboard([], text)));
    }],
  ])("keeps a 3,002-character text %s whole, says why it cannot go and sends it once shortened", (_how, put) => {
    const { field } = setup();
    const long = "word ".repeat(599) + "endings";
    put(field, long);
    expect(field.value).toBe(long);
    expect(field.maxLength).toBe(-1);
    expect(screen.getByTestId("composer-counter").textContent).toBe("-1978");
    expect(screen.getByTestId("composer-too-long").textContent).toBe(
      "This message has 3,002 characters; at most 1,024 can be sent. Shorten it to send it.",
    );
    key(field, "Enter");
    expect(onSend).not.toHaveBeenCalled();
    type(field, long.slice(0, 1_024));
    expect(screen.queryByTestId("composer-too-long")).toBeNull();
    key(field, "Enter");
    expect(onSend).toHaveBeenCalledWith(long.slice(0, 1_024).trim(), []);
  });
});

describe("sending", () => {
  it("sends the trimmed text on Enter, a line break on Shift+Enter, and empties the field", () => {
    const { field } = setup();
    type(field, "  hello  ");
    expect(key(field, "Enter", { shiftKey: true })).toBe(true);
    expect(onSend).not.toHaveBeenCalled();
    key(field, "Enter");
    expect(onSend).toHaveBeenCalledWith("hello", []);
    expect(field.value).toBe("");
  });

  it("drops an echo of the sent text within 1.5 s and keeps it afterwards", () => {
    const { field } = setup();
    type(field, "hello");
    key(field, "Enter");
    vi.setSystemTime(1_001_400);
    type(field, "hello\nworld");
    expect(field.value).toBe("world");
    key(field, "Enter");
    vi.setSystemTime(1_003_000);
    type(field, "world again");
    expect(field.value).toBe("world again");
  });
});

describe("mentions", () => {
  it("completes a member and sends the key in place of the nickname", () => {
    const { field } = setup();
    type(field, "hi @ev");
    expect(options()).toEqual(["@everyone", "@Evieevelyn"]);
    key(field, "ArrowDown");
    key(field, "Enter");
    expect(field.value).toBe("hi @Evie ");
    type(field, "hi @Evie how are you");
    key(field, "Enter");
    expect(onSend).toHaveBeenCalledWith(`hi @${EVIE} how are you`, []);
  });

  it("wraps the selection, closes on Escape, and inserts a pressed candidate", () => {
    const { field } = setup();
    type(field, "@");
    expect(options()).toEqual(["@everyone", "@Evieevelyn", "@bob"]);
    key(field, "ArrowUp");
    expect(screen.getAllByRole("option")[2]!.getAttribute("aria-selected")).toBe("true");
    key(field, "ArrowDown");
    expect(screen.getAllByRole("option")[0]!.getAttribute("aria-selected")).toBe("true");
    key(field, "Escape");
    expect(options()).toEqual([]);
    type(field, "@b");
    fireEvent.click(screen.getByRole("option"));
    expect(field.value).toBe("@bob ");
  });

  it("deletes a whole inserted mention with one Backspace", () => {
    const { field } = setup();
    type(field, "@Evi");
    key(field, "Tab");
    expect(field.value).toBe("@Evie ");
    type(field, "@Evie");
    field.setSelectionRange(5, 5);
    key(field, "Backspace");
    expect(field.value).toBe("");
  });

  it("forgets the mentions of the last message", () => {
    const { field } = setup();
    type(field, "@Evi");
    key(field, "Tab");
    key(field, "Enter");
    vi.setSystemTime(Date.now() + 2_000);
    type(field, "@Evie again");
    key(field, "Enter");
    expect(onSend).toHaveBeenLastCalledWith("@Evie again", []);
  });
});

describe("emoji", () => {
  it("completes a short name and deletes a whole token with Ctrl+Backspace", () => {
    const { field } = setup({ shortcodeSuggestions: () => [{ shortcode: "smile", emoji: "😄" }, { shortcode: "smiley", emoji: "😃" }] });
    type(field, "hi :smi");
    expect(options()).toEqual(["😄:smile:", "😃:smiley:"]);
    key(field, "ArrowUp");
    expect(screen.getAllByRole("option")[0]!.getAttribute("aria-selected")).toBe("true");
    key(field, "Enter");
    expect(field.value).toBe("hi :smile: ");
    type(field, "hi :smile:");
    field.setSelectionRange(10, 10);
    key(field, "Backspace", { ctrlKey: true });
    expect(field.value).toBe("hi ");
  });
});

describe("TYPING", () => {
  it("sends one per burst: keystrokes 1 s apart send one, a 2 s pause starts another", () => {
    const { field } = setup();
    for (let i = 1; i <= 5; i += 1) {
      type(field, "x".repeat(i));
      vi.setSystemTime(Date.now() + 1_000);
    }
    expect(socket.sent).toEqual([{ type: "TYPING", username: "Ann", channelId: "c1" }]);
    vi.setSystemTime(Date.now() + 1_000);
    type(field, "xxxxxxx");
    expect(socket.sent).toHaveLength(2);
  });

  it("skips a TYPING while the connection is not open and does not retry it", () => {
    const { field } = setup();
    socket.open = false;
    type(field, "a");
    socket.open = true;
    vi.setSystemTime(Date.now() + 500);
    type(field, "ab");
    expect(socket.sent).toEqual([]);
  });
});

describe("attachments", () => {
  it("takes ten of eleven dropped pictures, names the eleventh, and sends them with the text", () => {
    const { ref, field } = setup();
    const files = Array.from({ length: 11 }, (_, i) => picture(`p${i}.png`));
    act(() => ref.current!.addFiles(files));
    expect(screen.getAllByRole("img")).toHaveLength(10);
    expect(screen.getByTestId("attachment-rejection").textContent).toBe("Not attached — p10.png: at most 10 files per message.");

    key(field, "Enter");
    expect(onSend).toHaveBeenCalledOnce();
    const [text, sent] = onSend.mock.calls[0]!;
    expect(text).toBe("");
    expect(sent).toHaveLength(10);
    expect(sent[0]).toMatchObject({ kind: "image", name: "p0.png", mimeType: "image/png", uri: "blob:test/1", file: files[0] });
    expect(screen.queryByTestId("attachment-previews")).toBeNull();
    expect(screen.queryByTestId("attachment-rejection")).toBeNull();
    // The previews now belong to the pending message.
    expect(revoked).toEqual([]);
  });

  it("removes a preview and releases its address", () => {
    const { ref } = setup();
    act(() => ref.current!.addFiles([picture("a.png"), new File(["v"], "clip.webm", { type: "video/webm" })]));
    expect(screen.getByText("clip.webm")).toBeTruthy();
    fireEvent.click(screen.getByLabelText("Remove a.png"));
    expect(revoked).toEqual(["blob:test/1"]);
    expect(screen.queryByAltText("a.png")).toBeNull();
  });

  it("attaches a picture pasted into the field and one pasted anywhere else", () => {
    const { field } = setup();
    fireEvent(field, dataEvent("paste", clipboard([{ type: "text/plain" }, { type: "image/png", file: picture("pasted.png") }])));
    field.blur();
    fireEvent(document.body, dataEvent("paste", clipboard([{ type: "image/gif", file: picture("b.gif", "image/gif") }])));
    expect(screen.getAllByRole("img").map((i) => i.getAttribute("alt"))).toEqual(["pasted.png", "b.gif"]);
  });

  it("takes chosen files through the file chooser", () => {
    setup();
    const input = screen.getByTestId("composer-file-input") as HTMLInputElement;
    expect(input.accept).toBe("image/*,video/mp4,video/webm");
    expect(input.multiple).toBe(true);
    fireEvent.change(input, { target: { files: [picture("x.svg", "image/svg+xml")] } });
    expect(screen.getByTestId("attachment-rejection").textContent).toBe(
      "Not attached — x.svg: only pictures (JPEG, PNG, GIF, WebP) and MP4/WebM videos can be sent.",
    );
  });
});

describe("keys and focus", () => {
  it.each([
    ["a dialog", { "aria-modal": "true", role: "dialog" }],
    ["a dialog layer", { "data-modal-layer": "" }],
    ["a menu", { role: "menu" }],
  ])("takes no keys, pastes or focus while %s is open, whatever holds the focus", (_what, attributes) => {
    const { field } = setup();
    const open = document.createElement("div");
    for (const [name, value] of Object.entries(attributes)) open.setAttribute(name, value);
    const button = document.createElement("button");
    open.append(button);
    document.body.append(open);
    button.focus();
    fireEvent.keyDown(button, { key: "s" });
    fireEvent(document.body, dataEvent("paste", clipboard([], "owner-token")));
    fireEvent.focus(window);
    expect(field.value).toBe("");
    expect(document.activeElement).toBe(button);
    open.remove();
    fireEvent.keyDown(document.body, { key: "s" });
    expect(field.value).toBe("s");
  });

  it("types a letter pressed on a button into the composer, but not a space", () => {
    const { field } = setup();
    const button = document.createElement("button");
    document.body.append(button);
    button.focus();
    fireEvent.keyDown(button, { key: " " });
    fireEvent.keyDown(button, { key: "h" });
    expect(document.activeElement).toBe(field);
    button.focus();
    fireEvent.keyDown(button, { key: "i" });
    fireEvent.keyDown(button, { key: "x", ctrlKey: true });
    fireEvent.keyDown(button, { key: "Enter" });
    fireEvent.keyDown(button, { key: "é", isComposing: true });
    expect(field.value).toBe("hi");
    button.remove();
  });

  it("leaves keys to other text fields and appends pasted text from elsewhere", () => {
    const { field } = setup();
    const input = document.createElement("input");
    document.body.append(input);
    input.focus();
    fireEvent.keyDown(input, { key: "a" });
    fireEvent(input, dataEvent("paste", clipboard([], "ignored")));
    expect(field.value).toBe("");
    input.remove();
    (document.activeElement as HTMLElement | null)?.blur();
    fireEvent(document.body, dataEvent("paste", clipboard([], "pasted text")));
    expect(field.value).toBe("pasted text");
  });

  it("edits the newest own message that is not deleted with Arrow up in an empty field", () => {
    const onRequestEdit = vi.fn();
    const messages = [
      { id: 1, senderId: ME, content: "a", timestamp: "t" },
      { id: 2, senderId: ME, content: "b", timestamp: "t" },
      { id: 3, senderId: ME, content: "c", timestamp: "t", deletedAt: "t" },
      { id: 4, senderId: "other", content: "d", timestamp: "t" },
    ] as ChatMessage[];
    const { field } = setup({ messages, onRequestEdit });
    key(field, "ArrowUp");
    expect(onRequestEdit).toHaveBeenCalledWith(2);
  });

  it("empties itself for another channel", () => {
    const { field, rerender } = setup();
    type(field, "draft for c1");
    rerender({ channelId: "c2" });
    expect((screen.getByLabelText("Message") as HTMLTextAreaElement).value).toBe("");
  });
});

describe("reply bar and the store", () => {
  it("shows whom the message replies to, with mentions as names and GIFs as a mark", () => {
    const onCancelReply = vi.fn();
    const replyTo = { id: 9, senderId: EVIE, content: `hey @${"B".repeat(43)} and @${"Z".repeat(40)}`, timestamp: "t" } as ChatMessage;
    const { rerender } = setup({ replyTo, onCancelReply });
    expect(screen.getByTestId("reply-bar").textContent).toBe(`Replying to Evie — hey @bob and @ZZZZZZZZ`);
    fireEvent.click(screen.getByLabelText("Cancel reply"));
    expect(onCancelReply).toHaveBeenCalled();
    rerender({ replyTo: { id: 10, senderId: "gone", content: "x", type: "gif", timestamp: "t" } as ChatMessage });
    expect(screen.getByTestId("reply-bar").textContent).toBe("Replying to someone — 🖼 GIF");
  });

  it("reads members and messages from the store when not given", () => {
    useAppStore.getState().setMembers(S, members);
    useAppStore.getState().setChannelMessages(channelKey(S, "c1"), [{ id: 7, senderId: ME, content: "mine", timestamp: "t" }]);
    const onRequestEdit = vi.fn();
    const { field } = setup({ members: undefined, onRequestEdit });
    type(field, "@bo");
    expect(options()).toEqual(["@bob"]);
    type(field, "");
    key(field, "ArrowUp");
    expect(onRequestEdit).toHaveBeenCalledWith(7);
  });
});
