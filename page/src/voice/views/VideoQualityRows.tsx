// Camera and screen-share quality under the general settings; applies the next time either starts.
import { useState } from "react";
import {
  CAMERA_PRESETS,
  SCREEN_PRESETS,
  VIDEO_QUALITY_KEY,
  readVideoQuality,
  type CameraPresetKey,
  type ScreenPresetKey,
  type VideoQuality,
} from "../call/mediaPresets";
import { OptionRow } from "./micControls";
import "./voice.css";

function save(quality: VideoQuality): void {
  try {
    window.localStorage.setItem(VIDEO_QUALITY_KEY, JSON.stringify(quality));
  } catch {
    // Holds for this page only.
  }
}

export function VideoQualityRows() {
  const [quality, setQuality] = useState(readVideoQuality);
  const change = (next: VideoQuality) => {
    setQuality(next);
    save(next);
  };
  return (
    <div data-testid="video-quality" className="voice-block">
      <OptionRow<CameraPresetKey>
        label="Camera quality"
        description="Lower it if your PC struggles in calls or your upload is slow. Applies the next time you turn your camera on."
        value={quality.camera}
        options={(Object.keys(CAMERA_PRESETS) as CameraPresetKey[]).map((key) => ({ value: key, label: CAMERA_PRESETS[key].label, detail: CAMERA_PRESETS[key].detail }))}
        onChange={(camera) => change({ ...quality, camera })}
      />
      <OptionRow<ScreenPresetKey>
        label="Screen share quality"
        description="Lower it to save upload bandwidth and CPU while sharing. Applies the next time you start sharing."
        value={quality.screen}
        options={(Object.keys(SCREEN_PRESETS) as ScreenPresetKey[]).map((key) => ({ value: key, label: SCREEN_PRESETS[key].label, detail: SCREEN_PRESETS[key].detail }))}
        onChange={(screen) => change({ ...quality, screen })}
      />
    </div>
  );
}
