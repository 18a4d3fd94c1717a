// Capture presets for cameras and screen shares, the stored choice, and the native share's size
// and bitrate (used only by a desktop host that offers native capture).
export type CameraPresetKey = "low" | "standard" | "high";
export type ScreenPresetKey = "saver" | "balanced" | "smooth";

export interface CameraPreset {
  label: string;
  detail: string;
  width: number;
  height: number;
  fps: number;
  maxBitrate: number;
}

export interface ScreenPreset {
  label: string;
  detail: string;
  size: [number, number] | null;
  fps: number;
  maxBitrate: number;
  nativeCap: [number, number];
  bitsPerPixel: number;
}

export const CAMERA_PRESETS: Readonly<Record<CameraPresetKey, CameraPreset>> = {
  low: { label: "Low", detail: "360p, 15 fps", width: 640, height: 360, fps: 15, maxBitrate: 400_000 },
  standard: { label: "Standard", detail: "720p, 30 fps", width: 1280, height: 720, fps: 30, maxBitrate: 1_200_000 },
  high: { label: "High", detail: "1080p, 30 fps", width: 1920, height: 1080, fps: 30, maxBitrate: 2_500_000 },
};

export const SCREEN_PRESETS: Readonly<Record<ScreenPresetKey, ScreenPreset>> = {
  saver: { label: "Data saver", detail: "720p, 15 fps", size: [1280, 720], fps: 15, maxBitrate: 1_000_000, nativeCap: [1280, 720], bitsPerPixel: 0.1 },
  balanced: { label: "Balanced", detail: "1080p, 30 fps", size: [1920, 1080], fps: 30, maxBitrate: 2_500_000, nativeCap: [1920, 1080], bitsPerPixel: 0.11 },
  smooth: { label: "Smooth", detail: "full size, 60 fps", size: null, fps: 60, maxBitrate: 3_000_000, nativeCap: [1920, 1080], bitsPerPixel: 0.08 },
};

export const VIDEO_QUALITY_KEY = "lumetta-video-quality";

export interface VideoQuality {
  camera: CameraPresetKey;
  screen: ScreenPresetKey;
}

/** A stored value outside the presets falls back key by key. */
export function parseVideoQuality(text: string | null): VideoQuality {
  let stored: unknown = null;
  try {
    stored = text ? JSON.parse(text) : null;
  } catch {
    stored = null;
  }
  const record = stored && typeof stored === "object" ? (stored as Record<string, unknown>) : {};
  const camera = typeof record.camera === "string" && record.camera in CAMERA_PRESETS ? (record.camera as CameraPresetKey) : "standard";
  const screen = typeof record.screen === "string" && record.screen in SCREEN_PRESETS ? (record.screen as ScreenPresetKey) : "smooth";
  return { camera, screen };
}

export function readVideoQuality(): VideoQuality {
  try {
    return parseVideoQuality(window.localStorage.getItem(VIDEO_QUALITY_KEY));
  } catch {
    return parseVideoQuality(null);
  }
}

/** The native share's size (scaled into the cap and made even only when scaled) and bitrate. */
export function nativeShareSize(source: { width?: number; height?: number }, preset: ScreenPreset) {
  let width = source.width || 1920;
  let height = source.height || 1080;
  const [capW, capH] = preset.nativeCap;
  if (width > capW || height > capH) {
    const scale = Math.min(capW / width, capH / height);
    const even = (v: number) => Math.max(2, Math.floor(Math.round(v) / 2) * 2);
    width = even(width * scale);
    height = even(height * scale);
  }
  const raw = Math.min(12_000_000, Math.max(1_000_000, width * height * preset.fps * preset.bitsPerPixel));
  return { width, height, bitrate: 10_000 * Math.round(raw / 10_000) };
}

export type CaptureFailureKind = "camera";

/** The toast for a camera that would not start, by the error's name. */
export function cameraFailureText(error: unknown): string {
  const name = error instanceof Error || (error && typeof error === "object" && "name" in error) ? String((error as { name: unknown }).name) : "";
  if (name === "NotAllowedError" || name === "SecurityError") return "Camera blocked. Allow camera access for Lumetta in your system or browser settings.";
  if (name === "NotFoundError" || name === "OverconstrainedError") return "No camera found.";
  if (name === "NotReadableError" || name === "AbortError") return "Your camera is in use by another app.";
  return "Couldn't start your camera.";
}
