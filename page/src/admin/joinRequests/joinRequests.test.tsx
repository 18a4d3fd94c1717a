import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import { installFakeApi, type FakeApi } from "../logBrowser/testing/fakeApi";
import { JoinRequestsDialog } from "./JoinRequestsDialog";
import { pollJoinRequests } from "../../core/api/joinRequests";

const S = "https://join.example";
let api: FakeApi;
const person = (key: string, username: string) => ({ publicKey: key, username, joinedAt: 1_767_225_600 });

class FakeNotification {
  static permission = "granted";
  static shown: FakeNotification[] = [];
  onclick: (() => void) | null = null;
  constructor(
    public title: string,
    public options: NotificationOptions,
  ) {
    FakeNotification.shown.push(this);
  }
  close() {}
}

beforeEach(() => {
  api = installFakeApi();
  FakeNotification.shown = [];
  vi.stubGlobal("Notification", FakeNotification);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function hidden(value: boolean) {
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (value ? "hidden" : "visible") });
}

describe("pollJoinRequests", () => {
  test("the first poll never notifies; a rise from 2 to 3 while hidden notifies once", async () => {
    hidden(true);
    api.on("GET /members/pending", { body: [person("a", "ann"), person("b", "bob")] });
    await pollJoinRequests(S, { notifyOnIncrease: true });
    expect(useAppStore.getState().joinRequestCounts[S]).toBe(2);
    expect(FakeNotification.shown).toHaveLength(0);
    api.on("GET /members/pending", { body: [person("a", "ann"), person("b", "bob"), person("c", "cid")] });
    await pollJoinRequests(S, { notifyOnIncrease: true });
    await pollJoinRequests(S, { notifyOnIncrease: true });
    expect(FakeNotification.shown.map((n) => [n.title, n.options.body, n.options.tag])).toEqual([
      ["New join request", "Someone is waiting to join your server", `join-request-${S}`],
    ]);
    hidden(false);
  });

  test("a refusal or a body that is not a list changes nothing", async () => {
    useAppStore.getState().setJoinRequestCount(S, 7);
    api.on("GET /members/pending", { status: 403, body: { error: "no" } });
    await pollJoinRequests(S);
    api.on("GET /members/pending", { body: { list: [] } });
    await pollJoinRequests(S);
    expect(useAppStore.getState().joinRequestCounts[S]).toBe(7);
  });
});

describe("JoinRequestsDialog", () => {
  test("approving removes the person and updates the count; a refusal or a network failure keeps them", async () => {
    api.on("GET /members/pending", { body: [person("a", "ann"), person("b", "bob")] });
    const user = userEvent.setup();
    render(<JoinRequestsDialog open onClose={() => {}} serverUrl={S} serverName="Test" />);
    expect(await screen.findByText("ann")).toBeTruthy();
    expect(screen.getByText("A")).toBeTruthy();
    expect(useAppStore.getState().joinRequestCounts[S]).toBe(2);
    api.on("POST /members/a/approve", { body: { ok: true } });
    await user.click(screen.getAllByText("Approve")[0]);
    await vi.waitFor(() => expect(screen.queryByText("ann")).toBeNull());
    expect(useAppStore.getState().joinRequestCounts[S]).toBe(1);
    api.on("POST /members/b/deny", { status: 403, body: { error: "Missing permission" } });
    await user.click(screen.getByText("Deny"));
    expect(screen.getByText("bob")).toBeTruthy();
    api.on("POST /members/b/deny", "network");
    await user.click(screen.getByText("Deny"));
    expect(screen.getByText("bob")).toBeTruthy();
    api.on("POST /members/b/deny", { body: { ok: true } });
    await user.click(screen.getByText("Deny"));
    expect(await screen.findByText("No pending requests")).toBeTruthy();
  });

  test("the focus moves into the requests; Escape leaves them open, the backdrop closes them", async () => {
    api.on("GET /members/pending", { body: [] });
    const onClose = vi.fn();
    const user = userEvent.setup();
    render(<JoinRequestsDialog open onClose={onClose} serverUrl={S} serverName="Test" />);
    expect(await screen.findByText("No pending requests")).toBeTruthy();
    await vi.waitFor(() => expect(screen.getByRole("dialog", { name: "Join Requests" }).contains(document.activeElement)).toBe(true));
    await user.keyboard("{Escape}");
    expect(onClose).not.toHaveBeenCalled();
    await user.click(screen.getByTestId("join-requests-backdrop"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
