// A share tile shows a still of the share (640 × 360 JPEG) taken 800 ms after it appears and
// every 120 s, so a grid of shares does not decode every stream all the time.
import { useEffect, useState } from "react";
import "./voice.css";

const FIRST_MS = 800;
const EVERY_MS = 120_000;

export function useShareStill(stream: MediaStream | null): string | null {
  const [still, setStill] = useState<string | null>(null);
  useEffect(() => {
    if (!stream) return;
    const video = document.createElement("video");
    video.muted = true;
    video.playsInline = true;
    video.srcObject = stream;
    void Promise.resolve()
      .then(() => video.play())
      .catch(() => undefined);
    const take = () => {
      if (video.videoWidth === 0) return;
      const canvas = document.createElement("canvas");
      canvas.width = 640;
      canvas.height = 360;
      canvas.getContext("2d")?.drawImage(video, 0, 0, 640, 360);
      try {
        setStill(canvas.toDataURL("image/jpeg", 0.75));
      } catch {
        // A frame that cannot be read leaves the previous still.
      }
    };
    const first = setTimeout(take, FIRST_MS);
    const every = setInterval(take, EVERY_MS);
    return () => {
      clearTimeout(first);
      clearInterval(every);
      video.srcObject = null;
    };
  }, [stream]);
  return still;
}

export function ShareStill(props: { stream: MediaStream | null }) {
  const still = useShareStill(props.stream);
  return still ? (
    <img src={still} alt="" className="voice-cover" />
  ) : (
    <div className="voice-hint">Loading…</div>
  );
}
