import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import { installFakeApi, type FakeApi } from "../logBrowser/testing/fakeApi";
import { BotsTab } from "./BotsTab";

const S = "https://bots.example";
let api: FakeApi;

const scout = {
  id: "b1",
  name: "Scout",
  purpose: "Answers rules",
  createdByName: "olga",
  sendsToExternalAi: true,
  grants: [{ channelId: "c1", level: "addressed" }, { channelId: "c2", level: "read", includesEarlierHistory: false }],
};

beforeEach(() => {
  api = installFakeApi();
  useAppStore.getState().setMyPermissions(S, []);
  api.on("GET /channels", { body: [{ id: "c1", name: "general", type: "text" }, { id: "c2", name: "rules", type: "text" }] });
  api.on("GET /integrations", { body: {} });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("BotsTab", () => {
  test("bots off: a manage_server holder allows them, and the list loads", async () => {
    useAppStore.getState().setMyPermissions(S, ["manage_server", "manage_bots"]);
    api.on("GET /server-settings", { body: { botsEnabled: false } });
    const user = userEvent.setup();
    render(<BotsTab serverUrl={S} />);
    expect(await screen.findByText("Bots are off on this server")).toBeTruthy();
    expect(api.calls("GET /bots")).toHaveLength(0);
    api.on("PATCH /server-settings", { body: { ok: true } });
    api.on("GET /bots", { body: [scout] });
    await user.click(screen.getByText("Allow bots on this server"));
    expect(await screen.findByText("Bots are allowed on this server.")).toBeTruthy();
    expect(api.calls("PATCH /server-settings")[0].body).toEqual({ botsEnabled: true });
    expect(await screen.findByText("Answers when mentioned in #general")).toBeTruthy();
    expect(screen.getByText("Reads everything in #rules")).toBeTruthy();
    expect(screen.getByText("Sends chat to an external AI service · created by olga")).toBeTruthy();
    expect(api.calls("GET /integrations").length).toBeGreaterThan(0);
  });

  test("without manage_server the switch is someone else's; a plain 403 shows the permission text", async () => {
    api.on("GET /server-settings", { body: { botsEnabled: false } });
    render(<BotsTab serverUrl={S} />);
    expect(await screen.findByText("Someone with the Server Settings permission has to allow them first.")).toBeTruthy();
    cleanup();
    api.on("GET /server-settings", { body: { botsEnabled: true } });
    api.on("GET /bots", { status: 403, body: { error: "Missing permission" } });
    render(<BotsTab serverUrl={S} />);
    expect(await screen.findByText("You need the Manage Bots permission to see this.")).toBeTruthy();
  });

  test("a new bot's token shows once; editing shows none; delete hides the token of that name", async () => {
    useAppStore.getState().setMyPermissions(S, ["manage_bots"]);
    api.on("GET /server-settings", { body: { botsEnabled: true } });
    api.on("GET /bots", { body: [] });
    const user = userEvent.setup();
    render(<BotsTab serverUrl={S} />);
    expect(await screen.findByText("No bots yet.")).toBeTruthy();
    await user.click(screen.getByText("New bot"));
    const broadcast = screen.getByLabelText("Can use @everyone and @role") as HTMLInputElement;
    expect(broadcast.disabled).toBe(true);
    expect(screen.getByText(/You don’t hold it, so you can’t turn this on\.$/)).toBeTruthy();
    await user.click(screen.getByText("Create bot"));
    expect(screen.getByText("Use 2–32 letters, numbers or underscores — it is what people type after @.")).toBeTruthy();
    await user.type(screen.getByPlaceholderText("Scout"), "Scout");
    await user.type(screen.getByPlaceholderText("Answers rule questions; keeps nothing."), "Answers rules");
    api.on("POST /bots", { body: { ...scout, grants: [{ channelId: "c1", level: "addressed" }], token: "lmbot_secret" } });
    api.on("GET /bots", { body: [{ ...scout, grants: [{ channelId: "c1", level: "addressed" }] }] });
    await user.click(screen.getByText("Create bot"));
    expect(await screen.findByText("Token for Scout")).toBeTruthy();
    expect((screen.getByLabelText("Bot token") as HTMLInputElement).value).toBe("lmbot_secret");
    expect(screen.getByTestId("bot-sample").textContent).toContain(`${S}/bot/v1/channels/c1/messages`);
    expect(api.calls("POST /bots")[0].body).toEqual({
      name: "Scout",
      description: "",
      purpose: "Answers rules",
      sendsToExternalAi: false,
      canSeeMembers: false,
      canMentionBroadcast: false,
      grants: [],
    });

    await user.click(await screen.findByText("Edit"));
    api.on("PATCH /bots/b1", { body: scout });
    await user.click(screen.getByText("Save changes"));
    await vi.waitFor(() => expect(api.calls("PATCH /bots/b1")).toHaveLength(1));
    expect(screen.getAllByText("Token for Scout")).toHaveLength(1);

    await user.click(within(screen.getByTestId("bot-row")).getByText("Delete"));
    expect(screen.getByText("Delete Scout?")).toBeTruthy();
    api.on("DELETE /bots/b1", { body: { ok: true } });
    api.on("GET /bots", { body: [] });
    await user.click(screen.getByText("Delete Bot"));
    await vi.waitFor(() => expect(screen.queryByText("Token for Scout")).toBeNull());
    expect(await screen.findByText("No bots yet.")).toBeTruthy();
  });

  test("raising a channel to read everything asks first; earlier history needs the trust box", async () => {
    useAppStore.getState().setMyPermissions(S, ["manage_bots"]);
    api.on("GET /server-settings", { body: { botsEnabled: true } });
    api.on("GET /bots", { body: [scout] });
    const user = userEvent.setup();
    render(<BotsTab serverUrl={S} />);
    await user.click(await screen.findByText("Edit"));
    await user.selectOptions(screen.getByLabelText("Access to #general"), "write");
    const rules = screen.getAllByTestId("bot-channel")[1];
    await user.click(within(rules).getByLabelText("Include earlier history"));
    await user.click(screen.getByText("Save changes"));
    expect(screen.getByText("Let Scout read everything?")).toBeTruthy();
    expect(screen.getByText("Will read everything in #general, from now on.")).toBeTruthy();
    expect(screen.getByText("It can also post, reply and react in #general.")).toBeTruthy();
    expect(screen.getByText("Will also get the earlier history of #rules.")).toBeTruthy();
    const give = screen.getByText("Give this access") as HTMLButtonElement;
    expect(give.disabled).toBe(true);
    await user.click(screen.getByLabelText("I trust whoever runs this bot with those messages."));
    api.on("PATCH /bots/b1", { status: 403, body: { error: "Bots are turned off on this server", code: "bots_disabled" } });
    await user.click(screen.getByText("Give this access"));
    expect(await screen.findByText("Bots are turned off on this server.")).toBeTruthy();
    expect(screen.getByTestId("bot-editor")).toBeTruthy();
    expect(api.calls("PATCH /bots/b1")[0].body).toMatchObject({
      grants: [
        { channelId: "c1", level: "write", includeEarlierHistory: false },
        { channelId: "c2", level: "read", includeEarlierHistory: true },
      ],
    });
  });

  test("a bot that already may broadcast keeps the box usable for a viewer without manage_server", async () => {
    useAppStore.getState().setMyPermissions(S, ["manage_bots"]);
    api.on("GET /server-settings", { body: { botsEnabled: true } });
    api.on("GET /bots", { body: [{ ...scout, canMentionBroadcast: true }] });
    const user = userEvent.setup();
    render(<BotsTab serverUrl={S} />);
    await user.click(await screen.findByText("Edit"));
    const box = screen.getByLabelText("Can use @everyone and @role") as HTMLInputElement;
    expect(box.disabled).toBe(false);
    await user.click(box);
    expect(box.checked).toBe(false);
  });
});
