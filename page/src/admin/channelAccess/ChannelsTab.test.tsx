import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import { installFakeApi, type FakeApi } from "../logBrowser/testing/fakeApi";
import { ArrangeChannelsTab } from "./ArrangeChannelsTab";
import { ChannelsTab } from "./ChannelsTab";

const S = "https://s.example";
let api: FakeApi;

beforeEach(() => {
  api = installFakeApi();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const deletedChannel = { id: "c9", name: "old", type: "text", messageCount: 1, deletedAt: "2026-01-01T00:00:00Z" };
const deletedGroup = { id: "g9", name: "Archive", deletedChannelCount: 2, deletedByUsername: "ann", deletedAt: "2026-01-01T00:00:00Z" };

function serve(permissions: string[], role = "member") {
  api.on("GET /me/permissions", { body: { role, permissions } });
  api.on("GET /channel-groups", { body: [{ id: "g1", name: "Text", position: 0 }] });
  api.on("GET /channels/deleted", { body: [deletedChannel] });
  api.on("GET /channel-groups/deleted", { body: [deletedGroup] });
}

describe("ChannelsTab", () => {
  test("a delete_channel holder restores but sees no Purge; restoring refreshes the deleted groups", async () => {
    serve(["delete_channel"]);
    const user = userEvent.setup();
    render(<ChannelsTab serverUrl={S} />);
    expect(await screen.findByText("1 message · deleted by someone no longer here · " + new Date("2026-01-01T00:00:00Z").toLocaleString())).toBeTruthy();
    expect(screen.getByText(/^2 channels still deleted · deleted by ann/)).toBeTruthy();
    expect(screen.queryByText("Purge")).toBeNull();
    expect(screen.queryByText("Rename")).toBeNull();
    expect(screen.queryByPlaceholderText("New group name...")).toBeNull();
    api.on("POST /channels/c9/restore", { body: { ok: true } });
    api.on("GET /channels/deleted", { body: [] });
    api.on("GET /channel-groups/deleted", { body: [{ ...deletedGroup, deletedChannelCount: 1 }] });
    const before = api.calls("GET /channel-groups/deleted").length;
    await user.click(screen.getByText("Restore"));
    expect(await screen.findByText("No deleted channels.")).toBeTruthy();
    expect(api.calls("GET /channel-groups/deleted").length).toBe(before + 1);
    expect(screen.getByText(/^1 channel still deleted/)).toBeTruthy();
  });

  test("the owner purges after the question; a 403 on a deleted list explains itself", async () => {
    serve([], "owner");
    api.on("GET /channel-groups/deleted", { status: 403, body: { error: "no" } });
    const user = userEvent.setup();
    render(<ChannelsTab serverUrl={S} />);
    expect(await screen.findByText("Viewing deleted channel groups requires the Manage Channel Groups permission.")).toBeTruthy();
    await user.click(await screen.findByText("Purge"));
    expect(screen.getByText("Permanently delete #old?")).toBeTruthy();
    expect(screen.getByText("This destroys the channel and all 1 of its messages. It cannot be undone and the channel can never be restored.")).toBeTruthy();
    api.on("DELETE /channels/c9/purge", { status: 403, body: {} });
    await user.click(screen.getByText("Purge Forever"));
    expect(await screen.findByText("You don't have permission to purge channels.")).toBeTruthy();
    expect(screen.queryByText("Permanently delete #old?")).toBeNull();
  });

  test("groups: create clears the field; rename with the same name just ends; delete asks first", async () => {
    serve(["manage_channel_groups"]);
    const user = userEvent.setup();
    render(<ChannelsTab serverUrl={S} />);
    const field = await screen.findByPlaceholderText("New group name...");
    expect((screen.getByText("New Group") as HTMLButtonElement).disabled).toBe(true);
    api.on("POST /channel-groups", { status: 400, body: { error: "Name taken" } });
    await user.type(field, "  Voice {Enter}");
    expect(await screen.findByText("Name taken")).toBeTruthy();
    api.on("POST /channel-groups", { body: { id: "g2" } });
    await user.click(screen.getByText("New Group"));
    expect(api.calls("POST /channel-groups").at(-1)!.body).toEqual({ name: "Voice" });
    await vi.waitFor(() => expect((field as HTMLInputElement).value).toBe(""));

    await user.click(screen.getByText("Rename"));
    await user.type(screen.getByLabelText("Group name"), " {Enter}");
    expect(api.calls("PATCH /channel-groups/g1")).toHaveLength(0);
    expect(screen.queryByLabelText("Group name")).toBeNull();

    await user.click(within(screen.getAllByTestId("group-row")[0]).getByText("Delete"));
    expect(screen.getByText("Delete “Text”?")).toBeTruthy();
    api.on("DELETE /channel-groups/g1", { body: { ok: true } });
    await user.click(screen.getByText("Delete Group"));
    expect(api.calls("DELETE /channel-groups/g1")).toHaveLength(1);
  });
});

describe("ArrangeChannelsTab", () => {
  test("without the permission it explains; with it, a drag reorders and Save shows Saved! for 2 s", async () => {
    const { unmount } = render(<ArrangeChannelsTab serverUrl={S} />);
    expect(screen.getByText("Arranging channels requires the Manage Channel Groups permission.")).toBeTruthy();
    unmount();

    useAppStore.getState().setMyPermissions(S, ["manage_channel_groups"]);
    api.on("GET /channel-groups", { body: [{ id: "g1", name: "One", position: 0 }, { id: "g2", name: "Two", position: 1 }] });
    api.on("GET /channels", {
      body: [
        { id: "a", name: "alpha", type: "text", groupId: "g1", position: 0 },
        { id: "b", name: "beta", type: "voice", groupId: "g1", position: 1 },
      ],
    });
    render(<ArrangeChannelsTab serverUrl={S} />);
    expect(await screen.findByText("beta")).toBeTruthy();
    expect(screen.getByText("Drop a channel here")).toBeTruthy();
    const groups = screen.getAllByTestId("arrange-group");
    const rect = (top: number, height: number) => ({ top, bottom: top + height, height, left: 0, right: 100, width: 100, x: 0, y: top, toJSON() {} });
    groups[0].getBoundingClientRect = () => rect(0, 100);
    groups[1].getBoundingClientRect = () => rect(100, 60);
    (groups[1].lastElementChild as HTMLElement).getBoundingClientRect = () => rect(130, 30);
    (groups[0].lastElementChild as HTMLElement).getBoundingClientRect = () => rect(30, 70);
    fireEvent.pointerDown(screen.getByLabelText("Move alpha"), { button: 0 });
    fireEvent.pointerMove(window, { clientY: 140 });
    fireEvent.pointerUp(window);
    expect(within(groups[1]).getByText("alpha")).toBeTruthy();

    vi.useFakeTimers();
    api.on("PUT /channel-groups/arrangement", { body: { ok: true } });
    fireEvent.click(screen.getByText("Save Arrangement"));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10);
    });
    expect(screen.getByText("Saved!")).toBeTruthy();
    expect(api.calls("PUT /channel-groups/arrangement")[0].body).toEqual({ groups: [{ id: "g1", channelIds: ["b"] }, { id: "g2", channelIds: ["a"] }] });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(2_000);
    });
    expect(screen.queryByText("Saved!")).toBeNull();
  });
});
