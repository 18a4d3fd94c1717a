import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import { sampleIdentity } from "../../identity/testing/identities";
import { useIdentity, type ServerEntry } from "../../identity";
import { useNotificationPrefsStore } from "../notifications/notificationPrefsStore";
import { ServerRail } from "./ServerRail";
import { installFakeServer } from "./testing/fakeServer";
import { newProbe, TestIdentityProvider } from "./testing/identityProvider";

const list: ServerEntry[] = [
  { id: "1", name: "Alpha Team", url: "https://a.example" },
  { id: "2", name: "beta", url: "https://b.example" },
  { id: "3", name: "Gone Place", url: "https://g.example", kicked: true },
  { id: "4", name: "Wait Here", url: "https://w.example", pending: true },
];

let probe = newProbe();
const onOpen = vi.fn();

function show() {
  render(
    <TestIdentityProvider identity={{ ...sampleIdentity(), encryptionPublicKey: undefined, servers: list }} probe={probe}>
      <ServerRail onOpenServer={onOpen} />
    </TestIdentityProvider>,
  );
}

beforeEach(() => {
  localStorage.clear();
  probe = newProbe();
  onOpen.mockReset();
  useNotificationPrefsStore.setState({ byServer: {}, legacyMuted: {} });
  useAppStore.setState({ readState: {}, incomingFriendRequests: {}, dmUnread: {}, myRole: {}, myPermissions: {} });
  useAppStore.getState().setActiveServerUrl("https://a.example");
});
afterEach(cleanup);

const bubbles = () => screen.getAllByRole("button").filter((b) => b.hasAttribute("data-rail-index"));

it("shows initials, badges and tooltips", () => {
  useAppStore.getState().setReadState("https://a.example", { c: { unread: true, mentionCount: 4 } });
  useAppStore.getState().setReadState("https://b.example", { c: { unread: true, mentionCount: 0 }, d: { unread: false, mentionCount: 150 } });
  useAppStore.setState({ dmUnread: { f: 2 }, incomingFriendRequests: { "https://a.example": [{} as never] } });
  show();
  expect(bubbles().map((b) => b.textContent)).toEqual(["AT", "B99+", "GP", "WH"]);
  expect(bubbles().map((b) => b.getAttribute("title"))).toEqual([
    "Alpha Team",
    "beta · 150 mentions",
    "Gone Place (removed)",
    "Wait Here (pending)",
  ]);
  expect(screen.getByRole("button", { name: "Direct Messages" }).textContent).toBe("DM3");
});

it("opens a joined server and the dialogs of kicked and pending ones", () => {
  show();
  fireEvent.click(bubbles()[1]!);
  expect(onOpen).toHaveBeenCalledWith(list[1]);
  fireEvent.click(bubbles()[2]!);
  expect(screen.getByText("You were removed from Gone Place. You can ask to join again — an admin will need to approve the request.")).toBeTruthy();
  fireEvent.click(screen.getByRole("button", { name: "Remove server" }));
  expect(probe.calls).toEqual(["delete https://g.example"]);
  fireEvent.click(bubbles()[2]!);
  expect(screen.getByText("Your join request for Wait Here is awaiting approval from an admin.")).toBeTruthy();
});

it("reorders by dragging a bubble onto another, without selecting", () => {
  show();
  const [first, , third] = bubbles();
  document.elementFromPoint = vi.fn(() => third!);
  fireEvent.pointerDown(first!, { pointerId: 1, button: 0, clientY: 10, pointerType: "mouse" });
  fireEvent.pointerMove(first!, { pointerId: 1, clientY: 12 });
  fireEvent.pointerMove(first!, { pointerId: 1, clientY: 120 });
  fireEvent.pointerUp(first!, { pointerId: 1, clientY: 120 });
  fireEvent.click(first!);
  expect(probe.calls).toEqual(["reorder beta,Gone Place,Alpha Team,Wait Here"]);
  expect(onOpen).not.toHaveBeenCalled();
});

it("treats a short press as a press", () => {
  show();
  const [first] = bubbles();
  fireEvent.pointerDown(first!, { pointerId: 1, button: 0, clientY: 10, pointerType: "mouse" });
  fireEvent.pointerMove(first!, { pointerId: 1, clientY: 13 });
  fireEvent.pointerUp(first!, { pointerId: 1, clientY: 13 });
  fireEvent.click(first!);
  expect(probe.calls).toEqual([]);
  expect(onOpen).toHaveBeenCalledWith(list[0]);
});

it("offers server settings with a settings permission and gives the owner Remove Server instead of Leave Server", () => {
  useAppStore.getState().setMyPermissions("https://a.example", ["manage_roles"]);
  useAppStore.getState().setMyRole("https://a.example", "owner");
  show();
  fireEvent.contextMenu(bubbles()[0]!);
  expect(screen.getAllByRole("menuitem").map((item) => item.textContent)).toEqual(["Mark as Read", "Copy URL", "Server Settings", "Remove Server"]);
});

it("asks before leaving and shows the server's refusal in the question", async () => {
  installFakeServer("https://b.example", { "POST /leave": () => ({ status: 403, body: {} }) });
  vi.spyOn(console, "error").mockImplementation(() => {});
  show();
  fireEvent.contextMenu(bubbles()[1]!);
  fireEvent.click(screen.getByRole("menuitem", { name: "Leave Server" }));
  expect(screen.getByRole("dialog", { name: "Leave beta?" })).toBeTruthy();
  expect(probe.calls).toEqual([]);
  fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Leave Server" }));
  expect(await screen.findByText("The server does not let you leave (HTTP 403).")).toBeTruthy();
  expect(probe.calls).toEqual([]);
});

it("the owner's Remove Server takes the entry off the list after the question, without telling the server", () => {
  const server = installFakeServer("https://a.example", {});
  useAppStore.getState().setMyRole("https://a.example", "owner");
  show();
  fireEvent.contextMenu(bubbles()[0]!);
  fireEvent.click(screen.getByRole("menuitem", { name: "Remove Server" }));
  fireEvent.click(within(screen.getByRole("dialog", { name: "Remove Alpha Team?" })).getByRole("button", { name: "Remove Server" }));
  expect(probe.calls).toEqual(["delete https://a.example"]);
  expect(server.count("POST /leave")).toBe(0);
  expect(useAppStore.getState().activeServerUrl).toBeNull();
});

it("says at once when the user is removed from a server while the page runs", () => {
  let updateServer: ((id: string, fields: Partial<ServerEntry>) => void) | null = null;
  function Handle() {
    updateServer = useIdentity().updateServer;
    return null;
  }
  render(
    <TestIdentityProvider identity={{ ...sampleIdentity(), encryptionPublicKey: undefined, servers: list }} probe={probe}>
      <ServerRail onOpenServer={onOpen} />
      <Handle />
    </TestIdentityProvider>,
  );
  // Servers removed before the page started say nothing until pressed.
  expect(screen.queryByRole("dialog")).toBeNull();
  act(() => updateServer!("2", { kicked: true }));
  expect(screen.getByRole("dialog", { name: "Removed from server" })).toBeTruthy();
  expect(screen.getByText(/You were removed from beta\./)).toBeTruthy();
});
