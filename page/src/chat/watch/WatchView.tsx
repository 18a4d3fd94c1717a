// A watch-together channel: one YouTube video played in step for everyone who has it open,
// driven by those allowed to control it, optionally paired with a voice channel.
import { useEffect, useRef, useState } from "react";
import { Clapperboard } from "lucide-react";
import { isDesktopHost, setWindowFullscreen } from "../../core/hostBridge";
import { YOUTUBE_PLAYER_ORIGIN } from "../../core/outsideServices";
import { useAppStore, type Channel } from "../../core/store/appStore";
import { Button, ErrorLine, openExternalAddress, TextField } from "../../core/widgets";
import { canJoinVoice, sameId } from "../../core/channelRules";
import { useWatchCameraSlot } from "./watchCameraSlot";
import { allowOrigin, forgetOrigin, useOriginAllowed } from "../embed/allowedOrigins";
import { ConsentPanel, PrimaryButton, StatusPanel } from "../embed/ConsentPanel";
import { checkEmbedAddress, isAccepted } from "../embed/embedAddress";
import { useWatchChannel } from "./useWatchChannel";
import { useWatchPlayer } from "./useWatchPlayer";
import { canonicalWatchLink, extractVideoId, normaliseVideoInput } from "./videoLinks";
import { detailsLine, fetchVideoDetails, type VideoDetails } from "./videoDetails";
import { WatchControls } from "./WatchControls";
import { backTarget, forwardTarget, readVolume, storeVolume } from "./watchSync";
import "../../core/widgets/looks.css";
import "./watch.css";

export const PLAYER_SANDBOX = "allow-scripts allow-same-origin allow-presentation allow-popups";
export const CONTROLS_VISIBLE_MS = 2_500;
const NO_CHANNELS: Channel[] = [];
const HINT = "Some videos do not allow being played here, and ads can briefly put people out of step; Lumetta brings everyone back.";
const CALL_HINT = " In a call, use headphones so the video does not echo into your microphone.";

export function playerAddress(playerOrigin: string, videoId: string, pageOrigin: string): string {
  const url = new URL(`/embed/${encodeURIComponent(videoId)}`, playerOrigin);
  const query: Record<string, string> = {
    enablejsapi: "1",
    controls: "0",
    disablekb: "1",
    rel: "0",
    modestbranding: "1",
    playsinline: "1",
    iv_load_policy: "3",
    cc_load_policy: "0",
    fs: "0",
    origin: pageOrigin,
  };
  for (const [key, value] of Object.entries(query)) url.searchParams.set(key, value);
  return url.href;
}

function VideoInput(props: { buttonLabel: string; onSubmit: (videoId: string) => void }) {
  const [text, setText] = useState("");
  const submit = () => {
    const id = extractVideoId(text);
    if (id) props.onSubmit(id);
  };
  return (
    <div className="watch-link-row">
      <TextField
        look="inline"
        aria-label="YouTube link"
        placeholder="Paste a YouTube link"
        value={text}
        onChange={(event) => setText(normaliseVideoInput(event.target.value))}
        onEnter={submit}
        className="watch-link-field"
      />
      <PrimaryButton onClick={submit}>
        {props.buttonLabel}
      </PrimaryButton>
    </div>
  );
}

export function WatchView({ serverUrl, channelId, channelName }: { serverUrl: string; channelId: string; channelName: string }) {
  const { load, retry, act, pairVoice } = useWatchChannel(serverUrl, channelId);
  const ready = load.status === "ready" ? load : null;
  const verdict = checkEmbedAddress(YOUTUBE_PLAYER_ORIGIN, window.location.origin);
  const player = isAccepted(verdict) ? verdict : null;
  const allowed = useOriginAllowed(player?.origin ?? null);
  const videoId = ready?.state.videoId ?? null;
  const active = allowed && videoId !== null;

  const [volume, setVolume] = useState(readVolume);
  const [actionError, setActionError] = useState<string | null>(null);
  const [loadRow, setLoadRow] = useState(false);
  const [voiceRow, setVoiceRow] = useState(false);
  const [voiceError, setVoiceError] = useState<string | null>(null);
  const [slider, setSlider] = useState<number | null>(null);
  const [pointerAt, setPointerAt] = useState(0);
  const [, setClock] = useState(0);
  const [fullscreen, setFullscreen] = useState(false);
  const [details, setDetails] = useState<VideoDetails | null>(null);
  const frame = useRef<HTMLIFrameElement>(null);
  const stage = useRef<HTMLDivElement>(null);

  const playback = useWatchPlayer({ frame, playerOrigin: player?.origin ?? "", state: ready?.state ?? null, offset: ready?.offset ?? 0, active, volume });
  const expectedMs = playback.expected();

  const voiceConnection = useAppStore((s) => s.voiceConnection);
  const channels = useAppStore((s) => s.cache[serverUrl]?.channels ?? NO_CHANNELS);
  const voiceChannels = channels.filter((c) => c.type === "voice");
  const paired = ready?.voiceChannelId ? (channels.find((c) => sameId(c.id, ready.voiceChannelId)) ?? null) : null;
  const inCall = voiceConnection !== null && voiceConnection.serverUrl === serverUrl;
  const CameraTiles = useWatchCameraSlot();
  const inPairedCall = inCall && paired !== null && sameId(voiceConnection.channelId, paired.id);

  useEffect(() => {
    setActionError(null);
    setLoadRow(false);
  }, [channelId]);

  // The video's title and channel, asked of YouTube only once the player is allowed.
  useEffect(() => {
    setDetails(null);
    if (!allowed || !videoId) return;
    const controller = new AbortController();
    void fetchVideoDetails(canonicalWatchLink(videoId), controller.signal).then((answer) => {
      if (!controller.signal.aborted) setDetails(answer);
    });
    return () => controller.abort();
  }, [allowed, videoId]);

  // The control bar stays a moment after the pointer moved.
  useEffect(() => {
    if (pointerAt === 0) return;
    const timer = setTimeout(() => setClock((n) => n + 1), CONTROLS_VISIBLE_MS);
    return () => clearTimeout(timer);
  }, [pointerAt]);
  const controlsShown =
    Date.now() - pointerAt < CONTROLS_VISIBLE_MS || !ready?.state.playing || slider !== null || loadRow;

  const toggleFullscreen = () => {
    if (document.fullscreenElement) void document.exitFullscreen?.().catch(() => {});
    else void stage.current?.requestFullscreen?.().catch(() => {});
  };
  useEffect(() => {
    const onChange = () => {
      const on = document.fullscreenElement !== null && document.fullscreenElement === stage.current;
      setFullscreen(on);
      if (isDesktopHost) void setWindowFullscreen(on).catch(() => {});
    };
    document.addEventListener("fullscreenchange", onChange);
    return () => {
      document.removeEventListener("fullscreenchange", onChange);
      if (document.fullscreenElement && document.fullscreenElement === stage.current) void document.exitFullscreen?.().catch(() => {});
      if (isDesktopHost) void setWindowFullscreen(false).catch(() => {});
    };
  }, []);
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      const target = event.target as HTMLElement | null;
      const typing = target && (target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.isContentEditable);
      if ((event.key === "f" || event.key === "F") && !event.ctrlKey && !event.metaKey && !event.altKey && !typing) toggleFullscreen();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active]);

  const run = async (action: Parameters<typeof act>[0]) => {
    const failure = await act(action);
    setActionError(failure);
    return failure;
  };

  if (load.status === "loading") return <Frame channelName={channelName} status="">{<StatusPanel text="Loading…" />}</Frame>;
  if (load.status === "error") {
    return (
      <Frame channelName={channelName} status="">
        <StatusPanel text="The channel could not be loaded." onRetry={retry} />
      </Frame>
    );
  }
  const state = load.state;
  const statusText = (state.videoId ? (state.playing ? "Playing" : "Paused") : "Nothing playing") + (load.canControl ? "" : " · you are watching");

  let voicePart = null;
  if (paired) {
    if (inPairedCall) voicePart = <span className="watch-small">{`In call · ${paired.name}`}</span>;
    else if (canJoinVoice(paired)) {
      voicePart = (
        <Button size="small" onClick={() => useAppStore.getState().setVoiceConnection({ serverUrl, channelId: String(paired.id) })}>
          {`${inCall ? "Switch to" : "Join"} ${paired.name}`}
        </Button>
      );
    } else voicePart = <span className="watch-small">{`Call: ${paired.name}`}</span>;
  }

  const headerExtras = (
    <>
      {voicePart}
      {load.canPairVoice && (
        <Button size="small" onClick={() => setVoiceRow((open) => !open)}>
          Link a voice channel
        </Button>
      )}
      {player && allowed && (
        <Button size="small" onClick={() => forgetOrigin(player.origin)}>
          Stop loading the player
        </Button>
      )}
    </>
  );

  const choosePair = async (id: string | null) => {
    const failure = await pairVoice(id);
    setVoiceError(failure);
    if (!failure) setVoiceRow(false);
  };

  let body;
  if (!player) body = <StatusPanel text={(verdict as { refusal: string }).refusal} />;
  else if (!allowed) {
    body = (
      <ConsentPanel title="Watch together" buttonLabel="Join" onAccept={() => allowOrigin(player.origin)}>
        <p className="watch-flush">
          {`Videos here play in a YouTube player. Loading it connects your device to ${player.host}, which sees your address (IP) and that you are watching. The page also asks YouTube for the video's channel name. The player runs in a restricted frame that cannot reach your account or the rest of Lumetta, and Lumetta itself never contacts YouTube.`}
        </p>
      </ConsentPanel>
    );
  } else if (!state.videoId) {
    body = (
      <div className="centre-column watch-centre">
        {load.canControl ? (
          <>
            <span>Paste a YouTube link below to start watching together.</span>
            <VideoInput buttonLabel="Watch" onSubmit={(id) => void run({ action: "load", videoId: id })} />
          </>
        ) : (
          <span>Nothing is playing yet. Whoever controls this channel can start a video.</span>
        )}
        <ErrorLine text={actionError} />
      </div>
    );
  } else {
    const watchLink = canonicalWatchLink(state.videoId);
    const line = details ? detailsLine(details) : "";
    body = (
      <div className="watch-body">
        <div
          ref={stage}
          data-testid="watch-stage"
          onPointerMove={() => setPointerAt(Date.now())}
          className="watch-stage"
        >
          <div className="watch-player-box">
            <iframe
              ref={frame}
              key={state.videoId}
              title="YouTube player"
              src={playerAddress(player.origin, state.videoId, window.location.origin)}
              sandbox={PLAYER_SANDBOX}
              referrerPolicy="strict-origin-when-cross-origin"
              allow="autoplay; fullscreen; encrypted-media; picture-in-picture"
              onLoad={playback.onFrameLoad}
              className="watch-player"
            />
            {/* Pointer input stays with us, so nobody drives their own player out of step. */}
            <div data-testid="player-shield" className="watch-player-shield" />
            {!playback.heard && (
              <div className="watch-player-note">Connecting to the player…</div>
            )}
          </div>
          {controlsShown && (
            <WatchControls
              canControl={load.canControl}
              playing={state.playing}
              expectedMs={expectedMs}
              durationMs={playback.durationMs}
              sliderSeconds={slider}
              onSlider={setSlider}
              onSeek={(ms) => void run({ action: "seek", positionMs: Math.round(ms) })}
              onPlayPause={() => void run({ action: state.playing ? "pause" : "play", positionMs: Math.round(playback.expected()) })}
              onBack={() => void run({ action: "seek", positionMs: backTarget(playback.expected()) })}
              onForward={() => void run({ action: "seek", positionMs: forwardTarget(playback.expected()) })}
              muted={playback.muted}
              volume={volume}
              onMute={playback.setPlayerMuted}
              onVolume={(value) => {
                setVolume(value);
                storeVolume(value);
                playback.setPlayerVolume(value);
                if (value > 0 && playback.muted) playback.setPlayerMuted(false);
              }}
              onOpenVideo={() => openExternalAddress(watchLink)}
              author={details?.author ?? null}
              channelUrl={details?.channelUrl ?? null}
              onOpenChannel={() => details?.channelUrl && openExternalAddress(details.channelUrl)}
              onToggleLoadRow={() => setLoadRow((open) => !open)}
              fullscreen={fullscreen}
              onToggleFullscreen={toggleFullscreen}
            />
          )}
          {CameraTiles && voiceConnection && <CameraTiles stage={stage} fullscreen={fullscreen} part="float" />}
        </div>
        {CameraTiles && voiceConnection && <CameraTiles stage={stage} fullscreen={fullscreen} part="row" />}
        {loadRow && load.canControl && (
          <VideoInput
            buttonLabel="Play this instead"
            onSubmit={(id) =>
              void run({ action: "load", videoId: id }).then((failure) => {
                if (!failure) setLoadRow(false);
              })
            }
          />
        )}
        {line && <div className="watch-text">{line}</div>}
        <ErrorLine text={actionError} />
        <div className="caption">
          {HINT}
          {inCall ? CALL_HINT : ""}
        </div>
      </div>
    );
  }

  return (
    <Frame channelName={channelName} status={statusText} extras={headerExtras}>
      {voiceRow && load.canPairVoice && (
        <div data-testid="voice-pair-row" className="watch-voice-pair">
          <span>Voice channel for this video</span>
          {voiceChannels.length === 0 ? (
            <span className="watch-dim">There are no voice channels on this server yet.</span>
          ) : (
            <select
              aria-label="Voice channel for this video"
              value={load.voiceChannelId ?? ""}
              onChange={(event) => void choosePair(event.target.value === "" ? null : event.target.value)}
            >
              <option value="">None</option>
              {voiceChannels.map((c) => (
                <option key={String(c.id)} value={String(c.id)}>
                  {c.name}
                </option>
              ))}
            </select>
          )}
          <ErrorLine text={voiceError} size="inherit" />
        </div>
      )}
      {body}
    </Frame>
  );
}

function Frame(props: { channelName: string; status: string; extras?: React.ReactNode; children: React.ReactNode }) {
  return (
    <div data-testid="watch-view" className="view-column">
      <div className="toolbar">
        <Clapperboard size={16} aria-hidden="true" />
        <span className="toolbar-title">{props.channelName}</span>
        {props.status && <span className="caption">{props.status}</span>}
        <div className="toolbar-end">{props.extras}</div>
      </div>
      {props.children}
    </div>
  );
}
