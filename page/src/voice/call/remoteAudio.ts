// Remote voices through Web Audio: each subscribed track plays from a muted element (so the
// browser delivers it), is copied to both channels, scaled by its gain, measured, and mixed into
// the speakers and into the far-end mix the microphone chain uses as its echo reference.
import type { RemoteTrackInfo } from "./roomPort";

export interface RemoteChain {
  trackId: string;
  identity: string;
  screenAudio: boolean;
  setGain(gain: number): void;
  /** Root mean square of the analyser's time-domain buffer. */
  level(): number;
  drop(): void;
}

export interface CallAudio {
  referenceStream: MediaStream | null;
  addChain(track: RemoteTrackInfo, screenAudio: boolean): RemoteChain;
  close(): void;
}

export function createCallAudio(): CallAudio {
  const context = new AudioContext();
  const mix = context.createMediaStreamDestination();
  return {
    referenceStream: mix.stream,
    addChain(track, screenAudio) {
      const media = track.mediaStreamTrack;
      const element = track.attach();
      if (!media || !element) throw new Error("a remote voice without its media track");
      element.muted = true;
      void Promise.resolve()
        .then(() => element.play())
        .catch((error) => console.warn("Autoplay blocked:", error));
      if (context.state === "suspended") void context.resume();
      const source = context.createMediaStreamSource(new MediaStream([media]));
      const splitter = context.createChannelSplitter(2);
      const merger = context.createChannelMerger(2);
      const gain = context.createGain();
      const analyser = context.createAnalyser();
      analyser.fftSize = 2048;
      const buffer = new Float32Array(analyser.fftSize);
      source.connect(splitter);
      splitter.connect(merger, 0, 0);
      splitter.connect(merger, 0, 1);
      merger.connect(gain);
      merger.connect(analyser);
      gain.connect(context.destination);
      gain.connect(mix);
      return {
        trackId: track.sid,
        identity: track.identity,
        screenAudio,
        setGain: (value) => {
          gain.gain.value = value;
        },
        level: () => {
          analyser.getFloatTimeDomainData(buffer);
          let sum = 0;
          for (const v of buffer) sum += v * v;
          return Math.sqrt(sum / buffer.length);
        },
        drop: () => {
          for (const node of [source, splitter, merger, gain, analyser]) node.disconnect();
          track.detach();
        },
      };
    },
    close() {
      void context.close().catch(() => undefined);
    },
  };
}
