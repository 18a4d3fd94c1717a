import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { YOUTUBE_PLAYER_ORIGIN } from "../../core/outsideServices";

const channelCall = vi.hoisted(() => vi.fn());
vi.mock("../embed/embedApi", async (original) => ({ ...(await original<typeof import("../embed/embedApi")>()), channelCall }));
vi.mock("../../core/realtime", () => ({ useServerSocket: () => {}, useSocketReconnect: () => {} }));
vi.mock("./videoDetails", async (original) => ({
  ...(await original<typeof import("./videoDetails")>()),
  fetchVideoDetails: async () => ({ title: "Song", author: "Band", channelUrl: null }),
}));

const { WatchView, PLAYER_SANDBOX } = await import("./WatchView");
const { allowOrigin, forgetOrigin } = await import("../embed/allowedOrigins");
const { WatchCameraSlotProvider } = await import("./watchCameraSlot");
const { useAppStore } = await import("../../core/store/appStore");

const ID = "dQw4w9WgXcQ";
const NOW = 1_000_000;

function serve(fields: { videoId: string | null; playing: boolean; positionMs: number; canControl?: boolean }) {
  channelCall.mockImplementation(async (_url: string, path: string, init: RequestInit) => {
    if (init?.method === "POST") {
      const body = JSON.parse(String(init.body));
      return { ok: true, value: { state: { videoId: ID, playing: body.action === "play", positionMs: body.positionMs ?? 0, updatedAt: NOW }, serverNow: NOW } };
    }
    expect(path).toBe("/channels/w1/watch");
    return {
      ok: true,
      value: {
        state: { videoId: fields.videoId, playing: fields.playing, positionMs: fields.positionMs, updatedAt: NOW },
        offset: 0,
        canControl: fields.canControl ?? true,
        voiceChannelId: null,
        canPairVoice: false,
      },
    };
  });
}

const show = () => render(<WatchView serverUrl="http://s" channelId="w1" channelName="movies" />);

beforeEach(() => {
  vi.useFakeTimers({ now: NOW, toFake: ["setTimeout", "setInterval", "clearTimeout", "clearInterval", "Date"] });
  channelCall.mockReset();
  forgetOrigin(YOUTUBE_PLAYER_ORIGIN);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const settle = () => act(async () => {
  await Promise.resolve();
  await Promise.resolve();
});

describe("watch together", () => {
  test("while in a call the cameras float over the video and dock under it", async () => {
    allowOrigin(YOUTUBE_PLAYER_ORIGIN);
    serve({ videoId: ID, playing: false, positionMs: 0 });
    const Tiles = (p: { part: string; fullscreen: boolean }) => <div data-testid={`cameras-${p.part}`}>{String(p.fullscreen)}</div>;
    const view = () => (
      <WatchCameraSlotProvider value={Tiles}>
        <WatchView serverUrl="http://s" channelId="w1" channelName="movies" />
      </WatchCameraSlotProvider>
    );
    const { rerender } = render(view());
    await settle();
    expect(screen.queryByTestId("cameras-row")).toBeNull();
    act(() => useAppStore.getState().setVoiceConnection({ serverUrl: "http://other", channelId: "v9" }));
    rerender(view());
    expect(screen.getByTestId("watch-stage").contains(screen.getByTestId("cameras-float"))).toBe(true);
    expect(screen.getByTestId("watch-stage").contains(screen.getByTestId("cameras-row"))).toBe(false);
    act(() => useAppStore.getState().setVoiceConnection(null));
  });

  test("the player is asked for once, and a viewer without control is told so", async () => {
    serve({ videoId: null, playing: false, positionMs: 0, canControl: false });
    show();
    await settle();
    expect(screen.getByText("Nothing playing · you are watching")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Join" }));
    expect(screen.getByText("Nothing is playing yet. Whoever controls this channel can start a video.")).toBeTruthy();
  });

  test("the frame is restricted, greeted until heard from, and brought to the shared position", async () => {
    allowOrigin(YOUTUBE_PLAYER_ORIGIN);
    serve({ videoId: ID, playing: true, positionMs: 60_000 });
    show();
    await settle();
    const frame = screen.getByTitle("YouTube player") as HTMLIFrameElement;
    expect(frame.getAttribute("sandbox")).toBe(PLAYER_SANDBOX);
    const address = new URL(frame.src);
    expect(address.origin + address.pathname).toBe(`${YOUTUBE_PLAYER_ORIGIN}/embed/${ID}`);
    expect(address.searchParams.get("enablejsapi")).toBe("1");
    expect(address.searchParams.get("origin")).toBe(window.location.origin);
    expect(screen.getByText("Connecting to the player…")).toBeTruthy();

    const sent: unknown[] = [];
    vi.spyOn(frame.contentWindow!, "postMessage").mockImplementation((text: unknown) => void sent.push(JSON.parse(String(text))));
    fireEvent.load(frame);
    await act(async () => void vi.advanceTimersByTime(1_000));
    expect(sent.filter((m) => (m as { event: string }).event === "listening")).toHaveLength(3);

    sent.length = 0;
    const reply = JSON.stringify({ event: "infoDelivery", info: { currentTime: 2, playerState: 2, duration: 300 } });
    await act(async () => void window.dispatchEvent(new MessageEvent("message", { data: reply, origin: YOUTUBE_PLAYER_ORIGIN, source: frame.contentWindow })));
    const funcs = sent.map((m) => (m as { func?: string; args?: unknown[] }).func);
    // One second of handshake later, the shared position has run on to 61 s.
    expect(sent[0]).toMatchObject({ func: "seekTo", args: [61, true] });
    expect(funcs).toContain("playVideo");
    expect(funcs).toContain("unloadModule");
    expect(screen.queryByText("Connecting to the player…")).toBeNull();

    // Handshake rounds stop once the player answered.
    sent.length = 0;
    await act(async () => void vi.advanceTimersByTime(600));
    expect(sent.some((m) => (m as { event: string }).event === "listening")).toBe(false);
  });

  test("messages from another origin are not taken as the player's", async () => {
    allowOrigin(YOUTUBE_PLAYER_ORIGIN);
    serve({ videoId: ID, playing: false, positionMs: 0 });
    show();
    await settle();
    const frame = screen.getByTitle("YouTube player") as HTMLIFrameElement;
    const data = JSON.stringify({ event: "onReady" });
    await act(async () => void window.dispatchEvent(new MessageEvent("message", { data, origin: "https://evil.example", source: frame.contentWindow })));
    expect(screen.getByText("Connecting to the player…")).toBeTruthy();
  });

  test("a controller's pause goes out with the expected position", async () => {
    allowOrigin(YOUTUBE_PLAYER_ORIGIN);
    serve({ videoId: ID, playing: true, positionMs: 10_000 });
    show();
    await settle();
    fireEvent.pointerMove(screen.getByTestId("watch-stage"));
    await act(async () => void vi.advanceTimersByTime(0));
    vi.setSystemTime(NOW + 4_000);
    fireEvent.click(screen.getByRole("button", { name: "Pause for everyone" }));
    await settle();
    const post = channelCall.mock.calls.find((call) => call[2]?.method === "POST")!;
    expect(JSON.parse(String(post[2].body))).toEqual({ action: "pause", positionMs: 14_000 });
    expect(screen.getByText("Paused")).toBeTruthy();
    expect(screen.getByText("Song · Band")).toBeTruthy();
  });
});
