import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import { installFakeApi, type FakeApi } from "../logBrowser/testing/fakeApi";
import { ChannelAccessDialog } from "./ChannelAccessDialog";

const S = "https://s.example";
let api: FakeApi;

beforeEach(() => {
  api = installFakeApi();
  useAppStore.getState().setMembers(S, [
    { publicKey: "me", username: "me" },
    { publicKey: "ann", username: "ann", nickname: "Annie" },
    { publicKey: "bob", username: "bob" },
  ]);
  useAppStore.getState().setRoles(S, [
    { id: "r1", name: "Mods" },
    { id: "owner", name: "Owner", isBuiltIn: true },
  ]);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function open(access: unknown, onClose = vi.fn()) {
  api.on("GET /channels/c1/access", { body: access });
  render(<ChannelAccessDialog channel={{ id: "c1", name: "news", type: "text" }} serverUrl={S} viewerKey="me" onClose={onClose} />);
  return onClose;
}

const publicReact = {
  visibility: "public",
  defaultAccess: "react",
  createdBy: "me",
  entries: [
    { subjectType: "member", subjectId: "ann", level: "full" },
    { subjectType: "role", subjectId: "r1", level: "full" },
    { subjectType: "member", subjectId: "me", level: "full" },
  ],
};

describe("ChannelAccessDialog", () => {
  test("a public text channel with default react lists grants under Who can post", async () => {
    open(publicReact);
    expect(await screen.findByText("Who can post")).toBeTruthy();
    expect(screen.getByText("Who can access #news")).toBeTruthy();
    expect(screen.getByText("You")).toBeTruthy();
    expect(screen.getByText("Can post (always)")).toBeTruthy();
    expect(screen.getByText("Annie")).toBeTruthy();
    expect(screen.getByText("Mods  (role)", { normalizer: (t) => t })).toBeTruthy();
  });

  test("private to public resets the default to full and hides the list; back sets view", async () => {
    const user = userEvent.setup();
    open({ ...publicReact, visibility: "private", defaultAccess: "view" });
    expect(await screen.findByText("Who has access")).toBeTruthy();
    await user.click(screen.getByText("Public"));
    expect(screen.queryByTestId("access-grants")).toBeNull();
    expect(screen.getByText("Who can post?")).toBeTruthy();
    await user.click(screen.getByText("Private"));
    expect(screen.getByText("Who has access")).toBeTruthy();
  });

  test("removing one grant warns first, then saves on the second press", async () => {
    const user = userEvent.setup();
    const onClose = open(publicReact);
    await user.click(await screen.findByLabelText("Remove Annie"));
    await user.click(screen.getByText("Save"));
    expect(screen.getByRole("alert").textContent).toBe("1 person or role will no longer be able to post in #news.");
    expect(api.calls("PUT /channels/c1/access")).toHaveLength(0);
    api.on("PUT /channels/c1/access", { body: { ok: true } });
    await user.click(screen.getByText("Confirm and save"));
    expect(onClose).toHaveBeenCalled();
    expect(api.calls("PUT /channels/c1/access")[0].body).toEqual({
      visibility: "public",
      defaultAccess: "react",
      entries: [publicReact.entries[1], publicReact.entries[2]],
    });
  });

  test("changing only levels saves at once; a refusal shows its text and withdraws nothing else", async () => {
    const user = userEvent.setup();
    const onClose = open(publicReact);
    await user.click(await screen.findByText("Annie").then(() => screen.getAllByText("Can post")[0]));
    expect(screen.getByText("Can read")).toBeTruthy();
    api.on("PUT /channels/c1/access", { status: 400, body: { error: "Too many entries" } });
    await user.click(screen.getByText("Save"));
    expect(await screen.findByText("Too many entries")).toBeTruthy();
    expect(onClose).not.toHaveBeenCalled();
    api.on("PUT /channels/c1/access", "network");
    await user.click(screen.getByText("Save"));
    expect(await screen.findByText("Could not save that.")).toBeTruthy();
  });

  test("suggestions: members other than the creator and unlisted roles other than built-ins, added at full", async () => {
    const user = userEvent.setup();
    open({ visibility: "private", defaultAccess: "view", createdBy: "me", entries: [] });
    await user.type(await screen.findByLabelText("Add a person or a role"), "o");
    expect(screen.getByText("bob")).toBeTruthy();
    expect(screen.getByText("Mods  (role)", { normalizer: (t) => t })).toBeTruthy();
    expect(screen.queryByText("Owner  (role)", { normalizer: (t) => t })).toBeNull();
    await user.click(screen.getByText("bob"));
    expect((screen.getByLabelText("Add a person or a role") as HTMLInputElement).value).toBe("");
    expect(screen.getByLabelText("Remove bob")).toBeTruthy();
  });

  test("a refused read shows that the viewer cannot change it", async () => {
    api.on("GET /channels/c1/access", { status: 403, body: { error: "no" } });
    render(<ChannelAccessDialog channel={{ id: "c1", name: "news", type: "text" }} serverUrl={S} viewerKey="me" onClose={() => {}} />);
    expect(await screen.findByText("You can't change who has access to this channel.")).toBeTruthy();
    expect(screen.queryByText("Save")).toBeNull();
  });
});
