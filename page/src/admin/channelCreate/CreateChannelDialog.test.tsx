import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useAppStore } from "../../core/store/appStore";
import { useUiStore } from "../../chat";

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock("../../core/api", async (original) => ({ ...(await original<typeof import("../../core/api")>()), apiFetch }));
vi.mock("../../identity", async (original) => ({ ...(await original<typeof import("../../identity")>()), useIdentity: () => ({ identity: { publicKey: "me" } }) }));
vi.mock("../roles/useRoles", () => ({ useRoles: () => [] }));

const { CreateChannelDialog } = await import("./CreateChannelDialog");
const SERVER = "http://s";

function openWith(kind: "text" | "embed" | "voice", permissions: string[]) {
  useAppStore.getState().setActiveServerUrl(SERVER);
  useAppStore.setState((s) => ({ myPermissions: { ...s.myPermissions, [SERVER]: permissions } }));
  useAppStore.getState().setChannels(SERVER, [{ id: "1", name: "general", type: "text", position: 0 }]);
  useUiStore.getState().openCreateChannel(kind, "g1");
  render(<CreateChannelDialog />);
}

beforeEach(() => apiFetch.mockReset());
afterEach(() => {
  cleanup();
  useUiStore.getState().setShowCreateChannel(false);
});

describe("channel creation dialog", () => {
  test("without permission the create button stays disabled", () => {
    openWith("voice", ["create_private_text_channel"]);
    expect(screen.getByText("You don't have permission to create voice channels.")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("channel-name"), { target: { value: "talk" } });
    expect((screen.getByRole("button", { name: "Create Channel" }) as HTMLButtonElement).disabled).toBe(true);
  });

  test("a look-alike name asks to create anyway and the request carries the draft", async () => {
    apiFetch.mockResolvedValue(new Response("{}", { status: 200 }));
    openWith("text", ["create_channel"]);
    fireEvent.change(screen.getByPlaceholderText("channel-name"), { target: { value: "General" } });
    fireEvent.click(screen.getByRole("button", { name: "Create Anyway" }));
    await waitFor(() => expect(useUiStore.getState().showCreateChannel).toBe(false));
    const [, path, init] = apiFetch.mock.calls[0]!;
    expect(path).toBe("/channels");
    expect(JSON.parse(init.body)).toEqual({ name: "General", type: "text", groupId: "g1", visibility: "public", defaultAccess: "full", entries: [] });
    expect(useUiStore.getState().newChannelName).toBe("");
  });

  test("an embed channel without an address is refused before any request", () => {
    openWith("embed", ["create_channel"]);
    fireEvent.change(screen.getByPlaceholderText("channel-name"), { target: { value: "map" } });
    fireEvent.keyDown(screen.getByPlaceholderText("channel-name"), { key: "Enter" });
    expect(screen.getByRole("alert").textContent).toBe("Enter the address of the page this channel shows.");
    expect(apiFetch).not.toHaveBeenCalled();
  });

  test.each([
    [new Response('{"error":"x"}', { status: 403 }), "You don't have permission to create that kind of channel."],
    [new Response('{"error":"Channel name is too long"}', { status: 400 }), "Channel name is too long"],
    [new Response("", { status: 500 }), "Could not create that channel."],
  ])("a refusal stays in the open dialog", async (answer, text) => {
    apiFetch.mockResolvedValue(answer);
    openWith("text", ["create_channel"]);
    fireEvent.change(screen.getByPlaceholderText("channel-name"), { target: { value: "news" } });
    fireEvent.click(screen.getByRole("button", { name: "Create Channel" }));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe(text));
    expect(useUiStore.getState().showCreateChannel).toBe(true);
  });
});
