import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { configureApiClient } from "../../core/api";
import { useAppStore, type Channel } from "../../core/store/appStore";
import { claimInFlight, clearInFlight } from "../send/inFlight";
import { ChannelMessages } from "./ChannelMessages";
import { at, CHANNEL, KEY, ME, msg, OTHER, pending, range, resetStores, SERVER } from "./testing/fixtures";
import { renderInApp, serveApi } from "./testing/viewHarness";
import { preloadModules } from "../../core/testing/preloadModules";

preloadModules(() => import("./content/Markdown"), () => import("../pickers/EmojiGrid"), () => import("../pickers/emojiSet"));

beforeEach(() => resetStores());
afterEach(() => {
  vi.useRealTimers();
  clearInFlight();
  cleanup();
  configureApiClient(null);
  useAppStore.setState({ cache: {}, members: {}, myPermissions: {} });
});

const channel = (fields: Partial<Channel> = {}): Channel => ({ id: CHANNEL, name: "general", type: "text", position: 0, ...fields });
const rows = () => document.querySelectorAll(".message-row");

function mount(history = range(1, 3), channelFields?: Partial<Channel>) {
  if (channelFields) useAppStore.getState().setChannels(SERVER, [channel(channelFields)]);
  const calls = serveApi((_method, path) => (path.startsWith("/chat-history") ? history : {}));
  renderInApp(<ChannelMessages serverUrl={SERVER} channelId={Number(CHANNEL)} />);
  return calls;
}

describe("ChannelMessages", () => {
  test("shows the latest page with grouped headers", async () => {
    const list = [msg(1), msg(2), msg(400, { timestamp: at(400) }), msg(401, { senderId: ME, senderName: "me" })];
    const calls = mount(list);
    await waitFor(() => expect(rows()).toHaveLength(4));
    expect(calls[0]).toEqual({ method: "GET", path: `/chat-history?channel=${CHANNEL}`, body: undefined });
    const headers = [...rows()].map((row) => row.classList.contains("with-header"));
    expect(headers).toEqual([true, false, true, true]);
  });

  test("renders at most 50 rows of a long channel", async () => {
    useAppStore.getState().setChannelMessages(KEY, range(1, 500));
    mount(range(401, 500));
    await waitFor(() => expect(rows().length).toBe(50));
  });

  test("pending and failed messages show their state", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    // Being sent right now: the refresh leaves it pending.
    claimInFlight(ME, 9_000_001);
    useAppStore.getState().setChannelMessages(KEY, [msg(1), pending(9_000_001, "on its way"), pending(9_000_002, "refused", { status: "failed" })]);
    mount([msg(1)]);
    expect(screen.getByText("Failed to send")).toBeTruthy();
    expect(screen.queryByText("Sending...")).toBeNull();
    await act(async () => void vi.advanceTimersByTime(300));
    expect(screen.getByText("Sending...")).toBeTruthy();
  });

  // A page of history mounts all its rows at once; each looks its sender up.
  test.each([
    ["known to the server", { username: "ann" }],
    ["unknown to the server", new Response(JSON.stringify({ error: "User not found" }), { status: 404 })],
  ])("the rows of a sender who is not a member share one profile lookup: %s", async (name, profile) => {
    const sender = `left-${name.split(" ")[0]}`.padEnd(43, "Z");
    const calls = serveApi((_method, path) => (path.startsWith("/chat-history") ? range(1, 30, { senderId: sender }) : path.startsWith("/users/") ? profile : {}));
    renderInApp(<ChannelMessages serverUrl={SERVER} channelId={Number(CHANNEL)} />);
    await waitFor(() => expect(rows()).toHaveLength(30));
    await act(async () => {});
    expect(calls.filter((call) => call.path === `/users/${sender}`)).toHaveLength(1);
  });

  test("a read-only channel shows its notice instead of the composer", async () => {
    mount([msg(1)], { access: "react" });
    expect(await screen.findByText("You can read and react here, but not post.")).toBeTruthy();
    cleanup();
    resetStores();
    mount([msg(1)], { access: "view" });
    expect(await screen.findByText("You can read this channel but not post in it.")).toBeTruthy();
  });

  test("editing: Enter sends the trimmed text, an emptied text deletes once confirmed", async () => {
    const calls = mount([msg(1, { senderId: ME, content: "first" }), msg(2, { senderId: ME, content: "second" })]);
    await waitFor(() => expect(rows()).toHaveLength(2));
    fireEvent.mouseEnter(rows()[0]!);
    fireEvent.click(screen.getByLabelText("Edit"));
    const field = screen.getByDisplayValue("first");
    fireEvent.change(field, { target: { value: "  changed  " } });
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(calls.some((c) => c.method === "PATCH")).toBe(true));
    expect(calls.find((c) => c.method === "PATCH")).toEqual({ method: "PATCH", path: "/messages/1", body: { content: "changed" } });

    fireEvent.mouseLeave(rows()[0]!);
    fireEvent.mouseEnter(rows()[1]!);
    fireEvent.click(screen.getByLabelText("Edit"));
    const second = screen.getByDisplayValue("second");
    fireEvent.change(second, { target: { value: "   " } });
    fireEvent.keyDown(second, { key: "Enter" });
    const confirm = await screen.findByRole("dialog", { name: "Delete Message" });
    expect(calls.some((c) => c.method === "DELETE")).toBe(false);
    fireEvent.click(within(confirm).getByText("Delete"));
    await waitFor(() => expect(calls.some((c) => c.method === "DELETE" && c.path === "/messages/2")).toBe(true));
  });

  describe("the message's own menu", () => {
    const menuLabels = () => [...document.querySelectorAll('[data-testid="context-menu"] [role="menuitem"]')].map((b) => b.textContent);
    const openMenu = (row: Element, target: Element = row) => {
      const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 30, clientY: 40 });
      act(() => void target.dispatchEvent(event));
      return event.defaultPrevented;
    };

    test.each([
      ["an own message", { senderId: ME, content: "mine" }, [], ["Add Reaction", "Reply", "Edit Message", "Copy Text", "Delete Message"]],
      ["someone else's", { content: "theirs" }, [], ["Add Reaction", "Reply", "Copy Text"]],
      ["someone else's, holding delete_any_message", { content: "theirs" }, ["delete_any_message"], ["Add Reaction", "Reply", "Copy Text", "Delete Message"]],
      ["a deleted one", { content: "gone", deletedAt: at(5) }, [], []],
    ])("on %s offers what may be done", async (_what, fields, permissions, labels) => {
      useAppStore.getState().setMyPermissions(SERVER, permissions);
      mount([msg(1, fields)]);
      await waitFor(() => expect(rows()).toHaveLength(1));
      expect(openMenu(rows()[0]!)).toBe(true);
      expect(menuLabels()).toEqual(labels);
    });

    test("deleting asks first; Cancel keeps the message, Delete removes it", async () => {
      const calls = mount([msg(1, { senderId: ME, content: "mine" })]);
      await waitFor(() => expect(rows()).toHaveLength(1));
      openMenu(rows()[0]!);
      fireEvent.click(screen.getByText("Delete Message"));
      const confirm = await screen.findByRole("dialog", { name: "Delete Message" });
      fireEvent.click(within(confirm).getByText("Cancel"));
      expect(screen.queryByRole("dialog", { name: "Delete Message" })).toBeNull();
      openMenu(rows()[0]!);
      fireEvent.click(screen.getByText("Delete Message"));
      fireEvent.click(within(await screen.findByRole("dialog", { name: "Delete Message" })).getByText("Delete"));
      await waitFor(() => expect(calls.some((c) => c.method === "DELETE" && c.path === "/messages/1")).toBe(true));
    });

    test("copies the text, and the link under the pointer; Reply and Edit act", async () => {
      const copied: string[] = [];
      vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText: async (text: string) => void copied.push(text) } });
      mount([msg(1, { senderId: ME, content: "see https://example.org/a now" })]);
      await waitFor(() => expect(rows()).toHaveLength(1));
      openMenu(rows()[0]!, rows()[0]!.querySelector("a")!);
      expect(menuLabels()).toContain("Copy Link");
      fireEvent.click(screen.getByText("Copy Link"));
      openMenu(rows()[0]!);
      expect(menuLabels()).not.toContain("Copy Link");
      fireEvent.click(screen.getByText("Copy Text"));
      expect(copied).toEqual(["https://example.org/a", "see https://example.org/a now"]);
      openMenu(rows()[0]!);
      fireEvent.click(screen.getByText("Edit Message"));
      expect(screen.getByDisplayValue("see https://example.org/a now")).toBeTruthy();
      vi.unstubAllGlobals();
    });
  });

  test("Escape cancels an edit; others' messages offer no edit", async () => {
    mount([msg(1, { senderId: ME, content: "mine" }), msg(2)]);
    await waitFor(() => expect(rows()).toHaveLength(2));
    fireEvent.mouseEnter(rows()[1]!);
    expect(screen.queryByLabelText("Edit")).toBeNull();
    expect(screen.getByLabelText("Reply")).toBeTruthy();
    fireEvent.mouseLeave(rows()[1]!);
    fireEvent.mouseEnter(rows()[0]!);
    fireEvent.click(screen.getByLabelText("Edit"));
    fireEvent.keyDown(screen.getByDisplayValue("mine"), { key: "Escape" });
    expect(screen.queryByDisplayValue("mine")).toBeNull();
    expect(screen.getByText("mine")).toBeTruthy();
  });

  test("a reaction chip toggles the user's reaction and names who reacted", async () => {
    useAppStore.getState().setMembers(SERVER, [{ publicKey: OTHER, username: "ann", nickname: "Annie" }]);
    const calls = mount([msg(1, { reactions: [{ emoji: "👍", count: 2, users: [OTHER, ME] }] })]);
    const chip = await screen.findByRole("button", { pressed: true });
    expect(chip.getAttribute("title")).toBe(`Annie, ${ME.slice(0, 8)}… reacted with 👍`);
    fireEvent.click(chip);
    // The client may sign in first (its own POST); the reaction is the call to the message.
    await waitFor(() => expect(calls.find((c) => c.path === "/messages/1/react")).toEqual({ method: "POST", path: "/messages/1/react", body: { emoji: "👍" } }));
  });

  test("Delete is offered only while Shift is held; the permission allows it for others' messages", async () => {
    useAppStore.getState().setMyPermissions(SERVER, ["delete_any_message"]);
    const calls = mount([msg(1)]);
    await waitFor(() => expect(rows()).toHaveLength(1));
    fireEvent.mouseEnter(rows()[0]!);
    expect(screen.queryByLabelText("Delete")).toBeNull();
    fireEvent.keyDown(window, { key: "Shift" });
    fireEvent.click(await screen.findByLabelText("Delete"));
    await waitFor(() => expect(calls.some((c) => c.method === "DELETE" && c.path === "/messages/1")).toBe(true));
    fireEvent.keyUp(window, { key: "Shift" });
    await waitFor(() => expect(screen.queryByLabelText("Delete")).toBeNull());
  });

  test("the reaction picker sends the chosen emoji", async () => {
    const calls = mount([msg(1)]);
    await waitFor(() => expect(rows()).toHaveLength(1));
    fireEvent.mouseEnter(rows()[0]!);
    fireEvent.click(screen.getByLabelText("Add reaction"));
    // The picker's code loads when it first opens; a loaded machine can take a while.
    const panel = await screen.findByRole("dialog", { name: "Add reaction" }, { timeout: 5_000 });
    const cell = await waitFor(() => panel.querySelector<HTMLButtonElement>("button.lm-emoji-cell")!);
    fireEvent.click(cell);
    const reacted = () => calls.find((c) => c.path === "/messages/1/react");
    await waitFor(() => expect(reacted()).toBeTruthy());
    expect(reacted()).toEqual({ method: "POST", path: "/messages/1/react", body: { emoji: cell.textContent } });
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Add reaction" })).toBeNull());
  });

  test("deleted messages, and a reply to one", async () => {
    mount([msg(1, { deletedAt: at(5) }), msg(2, { replyToId: 1 }), msg(3, { replyToId: 77 })]);
    await waitFor(() => expect(rows()).toHaveLength(3));
    expect(screen.getByText("This message was deleted.")).toBeTruthy();
    expect(screen.getByText("Original message was deleted")).toBeTruthy();
    expect(screen.getByText("Original message")).toBeTruthy();
  });

  test("mentions of the user, everyone or one of the user's roles highlight; the same in code does not", async () => {
    useAppStore.getState().setRoles(SERVER, [{ id: "r1", name: "mods" }]);
    useAppStore.getState().setMembers(SERVER, [{ publicKey: ME, username: "me", customRoles: [{ id: "r1", name: "Mods" }] }]);
    mount([msg(1, { content: `hi @${ME}` }), msg(2, { content: "@everyone look" }), msg(3, { content: "@mods please" }), msg(4, { content: "`@everyone`" })]);
    await waitFor(() => expect(rows()).toHaveLength(4));
    expect([...rows()].map((row) => row.classList.contains("mentions-me"))).toEqual([true, true, true, false]);
  });

  test("a pending jump to a held message is taken and highlights it", async () => {
    useAppStore.getState().setChannelMessages(KEY, range(1, 10));
    mount(range(1, 10));
    act(() => useAppStore.getState().setPendingJump({ serverUrl: SERVER, channelId: CHANNEL, messageId: 4 }));
    await waitFor(() => expect(document.querySelector(".message-row.highlighted")?.getAttribute("data-message-id")).toBe("4"));
    expect(useAppStore.getState().pendingJump).toBeNull();
  });

  test("typing line and the history line", async () => {
    useAppStore.getState().setChannelMessages(KEY, range(1, 3));
    mount(range(1, 3));
    await waitFor(() => expect(rows()).toHaveLength(3));
    act(() => {
      useAppStore.getState().setViewingHistory(KEY, true);
      useAppStore.getState().incrementNewMessagesWhileAway(KEY);
    });
    const footer = document.querySelector(".list-footer") as HTMLElement;
    expect(within(footer).getByText("Jump to Present")).toBeTruthy();
    expect(within(footer).getByText("1 New Message")).toBeTruthy();
  });
});
