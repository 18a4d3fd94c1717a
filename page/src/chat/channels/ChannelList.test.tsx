import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAppStore, type Channel } from "../../core/store/appStore";
import { currentToast } from "../../core/widgets/toast";
import { UserInteractionProvider } from "../../core/UserInteractionProvider";
import { useNotificationPrefsStore } from "../notifications/notificationPrefsStore";
import { ChannelList } from "./ChannelList";
import { VIEW_ONLY_VOICE } from "./ChannelRows";
import { setHideMuted } from "./useHideMuted";
import { volumeLabel, VoiceRowCallProvider, type VoiceRowCall } from "./voiceRowCall";

const S = "https://list.example";
const ch = (id: string, groupId: string, position: number, extra: Partial<Channel> = {}): Channel => ({
  id,
  name: `chan-${id}`,
  type: "text",
  position,
  groupId,
  ...extra,
});

function show(selectedId: string | null = null, onSelect = vi.fn()) {
  render(
    <UserInteractionProvider>
      <ChannelList serverUrl={S} myKey="me" selectedId={selectedId} onSelect={onSelect} />
    </UserInteractionProvider>,
  );
  return onSelect;
}

const rowIds = () => screen.queryAllByTestId("channel-row").map((row) => row.getAttribute("data-channel-id"));

beforeEach(() => {
  localStorage.clear();
  const store = useAppStore.getState();
  store.setChannels(S, [
    ch("b2", "gb", 2),
    ch("a1", "ga", 1, { visibility: "private" }),
    ch("b1", "gb", 1, { access: "react" }),
    ch("v1", "gb", 3, { type: "voice", access: "view" }),
    ch("lost", "nowhere", 0),
  ]);
  store.setChannelGroups(S, [
    { id: "gb", name: "Second", position: 2 },
    { id: "ga", name: "First", position: 1 },
  ]);
  store.setReadState(S, { b1: { unread: true, mentionCount: 0 }, b2: { unread: true, mentionCount: 120 } });
  useAppStore.setState({ collapsedGroupIds: {} });
  useNotificationPrefsStore.setState({ byServer: {}, legacyMuted: {} });
  setHideMuted(S, false);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("ChannelList", () => {
  it("shows groups in order with their channels in order and leaves out channels of unknown groups", () => {
    show();
    expect(screen.getAllByTestId("group-header").map((h) => h.textContent)).toEqual(["FIRST", "SECOND"]);
    expect(rowIds()).toEqual(["a1", "b1", "b2", "v1"]);
  });

  it("collapses a group from its header and remembers it per server", () => {
    show();
    fireEvent.click(screen.getByRole("button", { name: "SECOND" }));
    expect(rowIds()).toEqual(["a1"]);
    expect(useAppStore.getState().collapsedGroupIds[S]).toEqual(["gb"]);
    expect(JSON.parse(localStorage.getItem("collapsed-group-ids")!)).toEqual({ [S]: ["gb"] });
    fireEvent.click(screen.getByRole("button", { name: "SECOND" }));
    expect(rowIds()).toEqual(["a1", "b1", "b2", "v1"]);
  });

  it("marks private and read-only channels", () => {
    show();
    expect(screen.getByLabelText("Private channel")).toBeTruthy();
    expect(screen.getByLabelText("Read only, reactions allowed")).toBeTruthy();
    expect(screen.getByLabelText("View only")).toBeTruthy();
  });

  it("shows the unread dot and the mention badge, but not on the selected channel", () => {
    show("b1");
    const row = (id: string) => screen.getAllByTestId("channel-row").find((r) => r.getAttribute("data-channel-id") === id)!;
    expect(within(row("b1")).queryByTestId("unread-dot")).toBeNull();
    expect(within(row("b2")).getByTestId("mention-badge").textContent).toBe("99+");
  });

  it("gives a muted channel with mentions the badge but no dot, and hides it with hide-muted on", () => {
    localStorage.setItem(`muted_channels_${S}`, JSON.stringify(["b1", "b2"]));
    useAppStore.getState().setReadState(S, { b1: { unread: true, mentionCount: 0 }, b2: { unread: true, mentionCount: 2 } });
    show("a1");
    const row = (id: string) => screen.getAllByTestId("channel-row").find((r) => r.getAttribute("data-channel-id") === id)!;
    expect(within(row("b1")).queryByTestId("unread-dot")).toBeNull();
    expect(within(row("b2")).getByTestId("mention-badge").textContent).toBe("2");
    act(() => setHideMuted(S, true));
    expect(rowIds()).toEqual(["a1", "v1"]);
  });

  it("selects on press", () => {
    const onSelect = show();
    fireEvent.click(screen.getAllByTestId("channel-row")[1]!);
    expect(onSelect).toHaveBeenCalledWith("b1");
  });

  it("selects a view-only voice channel on a double press and says it cannot be joined", () => {
    vi.useFakeTimers();
    vi.setSystemTime(10_000);
    const onSelect = show();
    const voice = screen.getAllByTestId("channel-row").find((r) => r.getAttribute("data-channel-id") === "v1")!;
    fireEvent.click(voice);
    vi.setSystemTime(10_200);
    fireEvent.click(voice);
    expect(onSelect).toHaveBeenCalledTimes(2);
    expect(currentToast()?.text).toBe(VIEW_ONLY_VOICE);
    expect(useAppStore.getState().voiceConnection).toBeNull();
  });

  it("lists voice participants by name and says this window cannot place calls", () => {
    useAppStore.getState().setMembers(S, [
      { publicKey: "k1", username: "zoe" },
      { publicKey: "k2", username: "Adam" },
      { publicKey: "k3", username: "bea", nickname: "Bea" },
    ]);
    // Room identities are display names; one that names no member shows as it is.
    useAppStore.getState().setVoiceParticipants(S, "v1", ["zoe", "Adam", "Bea", "guest"]);
    useAppStore.getState().setVoiceMuteState(S, "zoe", true, false);
    show();
    expect(screen.getAllByTestId("participant-name").map((p) => p.textContent)).toEqual(["Adam", "Bea", "guest", "zoe"]);
    expect(within(screen.getAllByTestId("voice-participant")[3]!).getByLabelText("Muted")).toBeTruthy();
    expect(screen.getByTestId("no-calls-note").textContent).toMatch(/cannot be placed/);
  });

  it("puts the voice part of the user menu right after its first entry, for the member the row names", () => {
    useAppStore.getState().setMembers(S, [{ publicKey: "k1", username: "zoe" }]);
    useAppStore.getState().setVoiceParticipants(S, "v1", ["zoe"]);
    render(
      <UserInteractionProvider VoiceMenuPart={(p) => <div data-testid="voice-part">{`${p.identity}/${p.publicKey}`}</div>}>
        <ChannelList serverUrl={S} myKey="me" selectedId={null} onSelect={vi.fn()} />
      </UserInteractionProvider>,
    );
    fireEvent.contextMenu(screen.getByTestId("voice-participant"));
    const menu = screen.getByTestId("context-menu");
    expect(within(menu).getByTestId("voice-part").textContent).toBe("zoe/k1");
    expect(menu.firstElementChild?.textContent).toBe("Profile");
    expect(menu.children[1]?.getAttribute("data-testid")).toBe("voice-part");
  });

  it("shows the call's marks: sharers first, speaking outline, LIVE turning to Watch, camera, others' volume", () => {
    useAppStore.getState().setMembers(S, [
      { publicKey: "me", username: "Me" },
      { publicKey: "k1", username: "zoe" },
      { publicKey: "k2", username: "Adam" },
      { publicKey: "k3", username: "bea" },
    ]);
    useAppStore.getState().setVoiceParticipants(S, "v1", ["Adam", "bea", "Me", "zoe"]);
    const volumes: Record<string, number> = { Adam: 0, zoe: 2.5, Me: 0 };
    const watch = vi.fn();
    const call: VoiceRowCall = {
      useMarks: (server, channel) => ({
        speaking: new Set(server === S && channel === "v1" ? ["bea"] : []),
        sharing: new Set(["zoe", "Me"]),
        camera: new Set(["Adam"]),
      }),
      useVolume: (identity) => volumes[identity] ?? 1,
      watch,
    };
    const onSelect = vi.fn();
    render(
      <UserInteractionProvider>
        <VoiceRowCallProvider value={call}>
          <ChannelList serverUrl={S} myKey="me" selectedId={null} onSelect={onSelect} />
        </VoiceRowCallProvider>
      </UserInteractionProvider>,
    );
    expect(screen.getAllByTestId("participant-name").map((p) => p.textContent)).toEqual(["Me", "zoe", "Adam", "bea"]);
    const [me, zoe, adam, bea] = screen.getAllByTestId("voice-participant");
    expect(me!.textContent).toBe("MMeLIVE");
    expect(zoe!.textContent).toBe("ZzoeLIVE250%");
    expect(adam!.textContent).toBe("AAdammuted");
    expect(within(adam!).getByLabelText("Camera on")).toBeTruthy();
    expect(screen.getAllByLabelText("Camera on")).toHaveLength(1);
    expect([me, zoe, adam].map((p) => p!.getAttribute("data-speaking"))).toEqual([null, null, null]);
    expect(bea!.getAttribute("data-speaking")).toBe("true");
    fireEvent.mouseEnter(zoe!);
    expect(within(zoe!).getByText("Watch")).toBeTruthy();
    fireEvent.click(zoe!);
    expect(onSelect).toHaveBeenCalledWith("v1");
    expect(watch).toHaveBeenCalledWith("zoe");
  });

  it.each([
    [1, null],
    [0, "muted"],
    [0.004, "0%"],
    [1.004, null],
    [0.5, "50%"],
    [5, "500%"],
  ])("labels volume %s as %s", (volume, label) => {
    expect(volumeLabel(volume)).toBe(label);
  });

  it("opens the create menu of a group with the five kinds", () => {
    show();
    fireEvent.click(screen.getByRole("button", { name: "Add channel to First" }));
    const menu = screen.getByTestId("role-gated-menu");
    expect(within(menu).getAllByRole("menuitem").map((item) => item.textContent)).toEqual([
      "Text Channel",
      "Voice Channel",
      "Canvas",
      "Web Page",
      "Watch Together",
    ]);
  });
});
