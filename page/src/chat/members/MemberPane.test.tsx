import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import { useIntegrationsStore } from "../../core/integrations/integrationsStore";
import { toIntegrationsInfo } from "../../core/integrations/integrationRecords";
import { UserInteractionProvider } from "../../core/UserInteractionProvider";
import { ProfileCard } from "../settings/ProfileCard";
import { MemberPane } from "./MemberPane";

const S = "https://members.example";

beforeEach(() => {
  localStorage.clear();
  window.innerWidth = 1400;
  useAppStore.getState().setMembers(S, [
    { publicKey: "k1", username: "zed" },
    { publicKey: "k2", username: "amy" },
    { publicKey: "k3", username: "off" },
  ]);
  useAppStore.getState().setPresences({ k1: "online", k2: "away" });
});
afterEach(cleanup);

const show = () =>
  render(
    <UserInteractionProvider ProfileCard={ProfileCard}>
      <MemberPane serverUrl={S} />
    </UserInteractionProvider>,
  );
const width = () => screen.getByTestId("member-pane").style.width;

it("groups online and offline members", () => {
  show();
  expect(screen.getAllByTestId("member-group").map((g) => g.firstElementChild?.textContent)).toEqual(["Online — 2", "Offline — 1"]);
  expect(screen.getAllByTestId("member-row").map((r) => r.getAttribute("data-public-key"))).toEqual(["k2", "k1", "k3"]);
});

it.each([
  ["10", "160px"],
  ["9999", "420px"],
  ["wide", "184px"],
])("restores a stored width of %s as %s", (stored, shown) => {
  localStorage.setItem("member-pane-width", stored);
  show();
  expect(width()).toBe(shown);
});

it("widens with the left arrow, narrows with the right, resets on double click, and stores the width", () => {
  show();
  const separator = screen.getByRole("separator", { name: "Resize member list" });
  fireEvent.keyDown(separator, { key: "ArrowLeft" });
  expect(width()).toBe("200px");
  expect(localStorage.getItem("member-pane-width")).toBe("200");
  fireEvent.keyDown(separator, { key: "ArrowRight" });
  fireEvent.keyDown(separator, { key: "ArrowRight" });
  expect(width()).toBe("168px");
  fireEvent.doubleClick(separator);
  expect(width()).toBe("184px");
});

it("never leaves less than 360 pixels of a narrow window", () => {
  window.innerWidth = 600;
  localStorage.setItem("member-pane-width", "400");
  show();
  expect(width()).toBe("240px");
});

it("opens the profile card of a member", async () => {
  show();
  fireEvent.click(screen.getAllByTestId("member-row")[0]!);
  expect((await screen.findByTestId("profile-card", {}, { timeout: 5_000 })).textContent).toContain("amy");
});

const integrations = (botsEnabled: boolean) =>
  useIntegrationsStore.setState({
    byServer: {
      [S]: {
        status: "ready",
        data: toIntegrationsInfo({
          botsEnabled,
          bots: [
            { id: "b2", name: "Scout" },
            { id: "b1", name: "Archivist", enabled: false },
          ],
          webhooks: [
            { id: "w1", name: "Deploys", provider: "generic", channelId: "c1" },
            { id: "w2", name: "CI", provider: "gitlab", channelId: "hidden" },
          ],
        }),
      },
    },
    card: null,
    webhookCard: null,
  });

const headers = () => screen.getAllByTestId("member-group").map((g) => g.firstElementChild?.textContent);

it("lists bots and webhooks just before the offline members, sorted by name", () => {
  useAppStore.getState().setChannels(S, [{ id: "c1", name: "general", type: "text", position: 0 }]);
  integrations(true);
  show();
  expect(headers()).toEqual(["Online — 2", "Bots — 2", "Webhooks — 2", "Offline — 1"]);
  const bots = screen.getAllByTestId("bot-row");
  expect(bots.map((row) => row.textContent)).toEqual(["ArchivistDisabled", "Scout"]);
  expect(bots[0]!.style.opacity).toBe("0.45");
  expect(screen.getAllByTestId("webhook-row").map((row) => row.textContent)).toEqual(["CI HookGitLab", "Deploys HookGeneric (JSON) → #general"]);
  fireEvent.click(bots[1]!);
  expect(useIntegrationsStore.getState().card).toEqual({ serverUrl: S, botId: "b2" });
  fireEvent.click(screen.getAllByTestId("webhook-row")[0]!);
  expect(useIntegrationsStore.getState().webhookCard).toEqual({ serverUrl: S, webhookId: "w2" });
});

it("shows no bots while bots are off, and the integrations last when nobody is offline", () => {
  useAppStore.getState().setPresences({ k1: "online", k2: "away", k3: "do_not_disturb" });
  integrations(false);
  show();
  expect(headers()).toEqual(["Online — 3", "Webhooks — 2"]);
  expect(screen.queryAllByTestId("bot-row")).toEqual([]);
});
