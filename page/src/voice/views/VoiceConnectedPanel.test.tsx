import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../identity", async (original) => ({ ...(await original<typeof import("../../identity")>()), useIdentity: () => ({ identity: { publicKey: "me-key", username: "meg" } }) }));
const join = vi.hoisted(() => vi.fn(async () => undefined));
const host = vi.hoisted(() => ({ present: false, commands: [] as string[] }));
vi.mock("../../core/hostBridge", async (original) => ({
  ...(await original<typeof import("../../core/hostBridge")>()),
  get isDesktopHost() {
    return host.present;
  },
  invokeHost: async (command: string) => {
    host.commands.push(command);
    if (command === "plugin:voice|engine_available") return { available: true, reason: null };
    if (command === "plugin:voice|list_devices") return { inputs: [{ id: "alsa_input.usb", label: "USB microphone" }], outputs: [], input: null, output: null };
    return null;
  },
}));
vi.mock("../call/callSession", async (original) => {
  const actual = await original<typeof import("../call/callSession")>();
  const call = actual.voiceCall();
  call.join = join;
  call.end = async () => undefined;
  return { ...actual, voiceCall: () => call };
});

import { fireEvent } from "@testing-library/react";
import { useAppStore } from "../../core/store/appStore";
import { useVoiceRoomState } from "../call/voiceStores";
import { isShareAudioMuted } from "../call/shareAudioMutes";
import { NO_CALLS_TEXT } from "../../core/callSupport";
import { VoiceChannelView } from "./VoiceChannelView";
import { VoiceConnectedPanel } from "./VoiceConnectedPanel";

const server = "http://127.0.0.1:9";

function withWebRtc(present: boolean) {
  if (present) vi.stubGlobal("RTCPeerConnection", function RTCPeerConnection() {});
  else vi.stubGlobal("RTCPeerConnection", undefined);
}

beforeEach(() => {
  join.mockClear();
  useAppStore.getState().setVoiceConnection({ serverUrl: server, channelId: "5" });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  useAppStore.getState().setVoiceConnection(null);
});

describe("a web view without WebRTC", () => {
  it("says in the panel and the channel view that it cannot place calls, and never joins", () => {
    withWebRtc(false);
    render(
      <>
        <VoiceConnectedPanel />
        <VoiceChannelView serverUrl={server} channelId="5" channelName="Lounge" />
      </>,
    );
    expect(screen.getAllByTestId("no-webrtc").map((n) => n.textContent)).toEqual([NO_CALLS_TEXT, NO_CALLS_TEXT]);
    expect(join).not.toHaveBeenCalled();
  });

  it("with WebRTC the panel joins under the display name and shows no such note", () => {
    withWebRtc(true);
    render(<VoiceConnectedPanel />);
    expect(screen.queryByTestId("no-webrtc")).toBeNull();
    expect(join).toHaveBeenCalledWith(expect.objectContaining({ channelId: "5", displayName: "meg", serverUrl: server }));
    expect(screen.getByTestId("call-header").textContent).toBe("# 5");
  });
});

describe("the voice channel view", () => {
  it("shows the empty-room text and one tile per participant with the member's name", () => {
    withWebRtc(true);
    const { rerender } = render(<VoiceChannelView serverUrl={server} channelId="5" channelName="Lounge" />);
    expect(screen.getByText("No one is here yet")).toBeTruthy();
    useAppStore.getState().setVoiceParticipants(server, "5", ["Ann", "bob"]);
    rerender(<VoiceChannelView serverUrl={server} channelId="5" channelName="Lounge" />);
    expect(screen.getAllByTestId("voice-tile").map((t) => t.getAttribute("title"))).toEqual(["Ann", "bob"]);
  });
});

describe("joining from the channel view", () => {
  it("offers Join Voice where a call can be placed, and none in a web view without WebRTC", async () => {
    useAppStore.getState().setVoiceConnection(null);
    withWebRtc(false);
    const { rerender } = render(<VoiceChannelView serverUrl={server} channelId="5" channelName="Lounge" />);
    expect(screen.queryByText("Join Voice")).toBeNull();
    expect(screen.queryByText(/join from the sidebar/)).toBeNull();
    withWebRtc(true);
    rerender(<VoiceChannelView serverUrl={server} channelId="5" channelName="Lounge" />);
    fireEvent.click(screen.getByText("Join Voice"));
    await Promise.resolve();
    expect(useAppStore.getState().voiceConnection).toEqual({ serverUrl: server, channelId: "5" });
  });

  it("a failed join shows as failed with its reason in the panel and the view, under the channel's name", async () => {
    withWebRtc(true);
    useAppStore.getState().setChannels(server, [{ id: "5", name: "Lounge", type: "voice", position: 0 }]);
    join.mockImplementationOnce(async () => {
      throw new Error("unreachable");
    });
    const { voiceCall } = await import("../call/callSession");
    const call = voiceCall();
    const view = vi.spyOn(call, "view").mockReturnValue({ phase: "idle", insecureSignalling: false, quality: null, failure: "The voice server could not be reached. Check your connection and try again." });
    render(
      <>
        <VoiceConnectedPanel />
        <VoiceChannelView serverUrl={server} channelId="5" channelName="Lounge" />
      </>,
    );
    expect(screen.getByTestId("call-heading").textContent).toBe("COULD NOT JOIN VOICE");
    expect(screen.queryByText("VOICE CONNECTED")).toBeNull();
    expect(screen.getByTestId("call-header").textContent).toBe("# Lounge");
    expect(screen.getByTestId("call-failure").textContent).toBe("The voice server could not be reached. Check your connection and try again.");
    expect(screen.getByTestId("join-failure").textContent).toBe("The voice server could not be reached. Check your connection and try again.");
    expect(screen.getByText("Try Again")).toBeTruthy();
    view.mockRestore();
  });
});

describe("shares in the voice channel view", () => {
  it("a click enlarges and focuses a remote share; ✕ unfocuses; a right click offers its sound", () => {
    withWebRtc(true);
    vi.stubGlobal("MediaStream", function MediaStream() {});
    useAppStore.getState().setVoiceParticipants(server, "5", ["ann"]);
    useVoiceRoomState.getState().setRemoteScreenShare("ann", {} as MediaStream);
    render(<VoiceChannelView serverUrl={server} channelId="5" channelName="Lounge" />);
    const share = screen.getAllByTestId("voice-tile")[0]!;
    expect(share.getAttribute("title")).toBe("Click to view fullscreen");
    fireEvent.click(share);
    expect(useVoiceRoomState.getState().focusedShareIdentity).toBe("ann");
    expect(screen.getByText("ann is sharing their screen")).toBeTruthy();
    fireEvent.click(screen.getByText("Mute share audio"));
    expect(isShareAudioMuted("ann")).toBe(true);
    fireEvent.click(screen.getByLabelText("Close"));
    expect(useVoiceRoomState.getState().focusedShareIdentity).toBeNull();
    fireEvent.contextMenu(screen.getAllByTestId("voice-tile")[0]!);
    expect(screen.getByText("Unmute share audio")).toBeTruthy();
    expect(screen.getByText("Its sound plays only while you have the share open. Only affects your device.")).toBeTruthy();
    useVoiceRoomState.getState().setRemoteScreenShare("ann", null);
  });
});

describe("the share's sound menu", () => {
  it("Escape closes it; choosing its entry sets the sound and closes it", () => {
    withWebRtc(true);
    vi.stubGlobal("MediaStream", function MediaStream() {});
    useAppStore.getState().setVoiceParticipants(server, "5", ["ann"]);
    useVoiceRoomState.getState().setRemoteScreenShare("ann", {} as MediaStream);
    render(<VoiceChannelView serverUrl={server} channelId="5" channelName="Lounge" />);
    const share = () => screen.getAllByTestId("voice-tile")[0]!;
    fireEvent.contextMenu(share());
    expect(screen.getByRole("menu")).toBeTruthy();
    fireEvent.keyDown(screen.getByRole("menuitem"), { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    const before = isShareAudioMuted("ann");
    fireEvent.contextMenu(share());
    fireEvent.click(screen.getByRole("menuitem", { name: /share audio/ }));
    expect(isShareAudioMuted("ann")).toBe(!before);
    expect(screen.queryByRole("menu")).toBeNull();
    useVoiceRoomState.getState().setRemoteScreenShare("ann", null);
  });
});

describe("a desktop window without WebRTC whose host has its own call engine", () => {
  it("joins from the panel, lists the host's microphones, and says nothing of WebRTC", async () => {
    withWebRtc(false);
    host.present = true;
    render(
      <>
        <VoiceConnectedPanel />
        <VoiceChannelView serverUrl={server} channelId="5" channelName="Lounge" />
      </>,
    );
    await screen.findByTestId("call-header");
    expect(screen.queryByTestId("no-webrtc")).toBeNull();
    expect(join).toHaveBeenCalledWith(expect.objectContaining({ channelId: "5", displayName: "meg", serverUrl: server }));
    expect(host.commands).toContain("plugin:voice|engine_available");
    fireEvent.click(await screen.findByText("Default"));
    expect(screen.getAllByRole("menuitemcheckbox").map((item) => item.textContent)).toEqual(["✓ Default", "USB microphone"]);
    host.present = false;
  });
});
