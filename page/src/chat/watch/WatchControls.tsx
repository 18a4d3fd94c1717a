// The control bar over the player: play and pause for everyone, skips, time and position,
// sound, links to YouTube, a different video, fullscreen.
import { formatTime, sliderMaxSeconds } from "./watchSync";
import "./watch.css";

export interface WatchControlsProps {
  canControl: boolean;
  playing: boolean;
  expectedMs: number;
  durationMs: number | null;
  sliderSeconds: number | null;
  onSlider: (seconds: number | null) => void;
  onSeek: (ms: number) => void;
  onPlayPause: () => void;
  onBack: () => void;
  onForward: () => void;
  muted: boolean;
  volume: number;
  onMute: (muted: boolean) => void;
  onVolume: (volume: number) => void;
  onOpenVideo: () => void;
  author: string | null;
  channelUrl: string | null;
  onOpenChannel: () => void;
  onToggleLoadRow: () => void;
  fullscreen: boolean;
  onToggleFullscreen: () => void;
}

export function WatchControls(props: WatchControlsProps) {
  const shownMs = props.sliderSeconds !== null ? props.sliderSeconds * 1000 : props.expectedMs;
  const max = sliderMaxSeconds(props.durationMs, props.expectedMs);
  // A seek goes out when the held slider is let go.
  const release = () => {
    if (props.sliderSeconds === null) return;
    props.onSeek(props.sliderSeconds * 1000);
    props.onSlider(null);
  };
  return (
    <div data-testid="watch-controls" className="watch-controls" onPointerDown={(event) => event.stopPropagation()}>
      {props.canControl && (
        <>
          <button type="button" className="watch-control" onClick={props.onPlayPause}>
            {props.playing ? "Pause for everyone" : "Play for everyone"}
          </button>
          <button type="button" className="watch-control" onClick={props.onBack}>
            Back 10 seconds
          </button>
          <button type="button" className="watch-control" onClick={props.onForward}>
            Forward 10 seconds
          </button>
        </>
      )}
      <span data-testid="watch-time">
        {formatTime(shownMs)}
        {props.durationMs !== null ? ` / ${formatTime(props.durationMs)}` : ""}
      </span>
      <input
        type="range"
        aria-label="Position"
        min={0}
        max={max}
        step={1}
        disabled={!props.canControl}
        value={Math.min(max, Math.round(shownMs / 1000))}
        onChange={(event) => props.onSlider(Number(event.target.value))}
        onPointerUp={release}
        onKeyUp={release}
        className="watch-seek"
      />
      <button type="button" className="watch-control" onClick={() => props.onMute(!props.muted)}>
        {props.muted ? "Unmute" : "Mute"}
      </button>
      <input
        type="range"
        aria-label="Volume"
        min={0}
        max={100}
        value={props.muted ? 0 : props.volume}
        onChange={(event) => props.onVolume(Number(event.target.value))}
        className="watch-volume"
      />
      <button type="button" className="watch-control" onClick={props.onOpenVideo}>
        Open this video on YouTube
      </button>
      {props.channelUrl && (
        <button type="button" className="watch-control" onClick={props.onOpenChannel}>
          {`Open ${props.author ?? "the"} channel on YouTube`}
        </button>
      )}
      {props.canControl && (
        <button type="button" className="watch-control" onClick={props.onToggleLoadRow}>
          Play a different video
        </button>
      )}
      <button type="button" className="watch-control" onClick={props.onToggleFullscreen}>
        {props.fullscreen ? "Leave fullscreen" : "Fullscreen (F)"}
      </button>
    </div>
  );
}
