import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import { installFakeApi, type FakeApi } from "../logBrowser/testing/fakeApi";
import { BotCard } from "./BotCard";
import { britishDate, groupBotGrants, toBotInfo, toIntegrationsInfo } from "../../core/integrations/integrationRecords";
import { useIntegrationsStore } from "../../core/integrations/integrationsStore";
import { WebhookCard } from "./WebhookCard";

const S = "https://int.example";
let api: FakeApi;

beforeEach(() => {
  api = installFakeApi();
  useIntegrationsStore.setState({ byServer: {}, card: null, webhookCard: null });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("records", () => {
  test.each([
    [{ id: "b", name: "Scout" }, { enabled: true, sendsToExternalAi: false, description: "", avatar: null, grants: [] }],
    [{ id: "b", name: "Scout", enabled: false, sendsToExternalAi: "yes", avatar: "" }, { enabled: false, sendsToExternalAi: false, avatar: null }],
    [{ id: "b", name: "Scout", grants: [{ channelId: "c", level: "odd", includesEarlierHistory: "true" }, { level: "read" }] }, { grants: [{ channelId: "c", level: "addressed", includesEarlierHistory: false, grantedAt: null }] }],
  ])("a bot answer reads safely %#", (raw, expected) => expect(toBotInfo(raw)).toMatchObject(expected));

  test.each([[null], [{ id: 3, name: "x" }], [{ id: "b", name: "" }], ["bot"]])("%j is not a bot", (raw) => expect(toBotInfo(raw)).toBeNull());

  test("the summary drops what is not a record", () => {
    expect(toIntegrationsInfo([])).toEqual({ botsEnabled: false, bots: [], webhooks: [] });
    expect(toIntegrationsInfo({ botsEnabled: "true", bots: [{ id: "b", name: "B" }, 5], webhooks: [{ id: "w", name: "Ci" }, {}] })).toEqual({
      botsEnabled: false,
      bots: [expect.objectContaining({ id: "b" })],
      webhooks: [{ id: "w", name: "Ci", provider: "generic", channelId: "" }],
    });
  });

  test("grants group by level, named and sorted, with their scope", () => {
    const names: Record<string, string> = { a: "alpha", b: "beta", z: "zulu" };
    const grouped = groupBotGrants(
      [
        { channelId: "z", level: "read", includesEarlierHistory: false, grantedAt: "2026-03-03T12:00:00" },
        { channelId: "b", level: "read", includesEarlierHistory: true, grantedAt: null },
        { channelId: "a", level: "write", includesEarlierHistory: false, grantedAt: null },
        { channelId: "a", level: "addressed", includesEarlierHistory: false, grantedAt: null },
        { channelId: "gone", level: "write", includesEarlierHistory: false, grantedAt: null },
      ],
      (id) => names[id],
    );
    expect(grouped).toEqual({
      repliesIn: [{ channelId: "a", name: "alpha", scope: "" }],
      readsIn: [
        { channelId: "b", name: "beta", scope: "including earlier history" },
        { channelId: "z", name: "zulu", scope: "from 3 Mar 2026 onward" },
      ],
      readsAndPostsIn: [{ channelId: "a", name: "alpha", scope: "from when it was added" }],
    });
    expect(britishDate("nonsense")).toBeNull();
  });
});

describe("useIntegrationsStore", () => {
  test("two forced reloads during a running load cause exactly one more fetch", async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    let fetches = 0;
    api.on("GET /integrations", async () => {
      fetches += 1;
      if (fetches === 1) await gate;
      return { body: { botsEnabled: true, bots: [], webhooks: [] } };
    });
    const store = useIntegrationsStore.getState();
    const first = store.load(S);
    const second = store.load(S, { force: true });
    const third = store.load(S, { force: true });
    expect(second).toBe(first);
    expect(third).toBe(first);
    release();
    await first;
    expect(fetches).toBe(2);
    expect(useIntegrationsStore.getState().byServer[S]).toEqual({ status: "ready", data: { botsEnabled: true, bots: [], webhooks: [] } });
    await store.load(S);
    expect(fetches).toBe(2);
  });

  test("404 marks the server unsupported; other failures store nothing", async () => {
    api.on("GET /integrations", { status: 500 });
    await useIntegrationsStore.getState().load(S);
    expect(useIntegrationsStore.getState().byServer[S]).toBeUndefined();
    api.on("GET /integrations", "network");
    await useIntegrationsStore.getState().load(S);
    api.on("GET /integrations", { status: 404 });
    await useIntegrationsStore.getState().load(S);
    expect(useIntegrationsStore.getState().byServer[S]).toEqual({ status: "unsupported", data: { botsEnabled: false, bots: [], webhooks: [] } });
  });
});

describe("cards", () => {
  test("the bot card shows what it reads and declares", async () => {
    useAppStore.getState().setChannels(S, [{ id: "c1", name: "general", type: "text", position: 0 }]);
    useIntegrationsStore.setState({
      byServer: {
        [S]: {
          status: "ready",
          data: toIntegrationsInfo({
            botsEnabled: true,
            bots: [{ id: "b1", name: "Scout", purpose: "Answers rules", sendsToExternalAi: true, createdByName: "olga", createdAt: "2026-03-03T10:00:00", enabled: false, grants: [{ channelId: "c1", level: "read" }] }],
            webhooks: [],
          }),
        },
      },
    });
    render(<BotCard />);
    expect(screen.queryByTestId("bot-card")).toBeNull();
    act(() => useIntegrationsStore.getState().openBotCard(S, "b1"));
    expect(screen.getByText("“Answers rules”")).toBeTruthy();
    expect(screen.getByText("DISABLED")).toBeTruthy();
    expect(screen.getByText("Created by olga · 3 Mar 2026")).toBeTruthy();
    expect(screen.getByText("Reads EVERYTHING in (cannot post)")).toBeTruthy();
    expect(screen.getByText("Everything said in those channels is visible to this bot.")).toBeTruthy();
    expect(screen.getByText("#general")).toBeTruthy();
  });

  test("the webhook card names its service and channel", () => {
    useIntegrationsStore.setState({
      byServer: { [S]: { status: "ready", data: toIntegrationsInfo({ webhooks: [{ id: "w1", name: "CI", provider: "gitlab", channelId: "hidden" }] }) } },
      webhookCard: { serverUrl: S, webhookId: "w1" },
    });
    render(<WebhookCard />);
    expect(screen.getByText("CI Hook")).toBeTruthy();
    expect(screen.getByText("GitLab")).toBeTruthy();
    expect(screen.getByText("Merge request activity, pushes to branches and failed pipelines.")).toBeTruthy();
    expect(screen.getByText("A channel you cannot see")).toBeTruthy();
  });
});
