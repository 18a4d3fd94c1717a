// The user's preferences and the voice connection state of this page.
import type { KeyBindingMap } from "../keyBindings";
import type { MotionPreference } from "../motion";
import { CACHE_KEYS, writeFlag, writeJson } from "./persisted";
import { change, type Slice } from "./sliceTools";
import { writeCache } from "../cache/kvCache";
import type { NavigationRequest, VoiceConnection } from "./types";

export interface PrefsSlice {
  voiceConnection: VoiceConnection | null;
  micDeviceId: string | null;
  micEnabled: boolean;
  deafened: boolean;
  bottomPanelHeight: number;
  pendingOpen: NavigationRequest | null;
  appFont: string;
  sendOnEnter: boolean;
  hapticsEnabled: boolean;
  motionPreference: MotionPreference;
  keyBindings: KeyBindingMap;

  setVoiceConnection(connection: VoiceConnection | null): void;
  setMicDeviceId(deviceId: string | null): void;
  setMicEnabled(enabled: boolean): void;
  setDeafened(deafened: boolean): void;
  setBottomPanelHeight(height: number): void;
  setPendingOpen(request: NavigationRequest | null): void;
  setAppFont(font: string): void;
  setSendOnEnter(enabled: boolean): void;
  setHapticsEnabled(enabled: boolean): void;
  setMotionPreference(preference: MotionPreference): void;
  setKeyBindings(bindings: KeyBindingMap): void;
}

type Initial = Pick<
  PrefsSlice,
  "micEnabled" | "deafened" | "appFont" | "sendOnEnter" | "hapticsEnabled" | "motionPreference" | "keyBindings"
>;

export const createPrefsSlice =
  (initial: Initial): Slice<PrefsSlice> =>
  (set) => ({
    ...initial,
    voiceConnection: null,
    micDeviceId: null,
    bottomPanelHeight: 0,
    pendingOpen: null,

    setVoiceConnection: (connection) => set((s) => change(s, "voiceConnection", connection)),
    setMicDeviceId: (deviceId) => set((s) => change(s, "micDeviceId", deviceId)),
    setMicEnabled: (enabled) => {
      set((s) => change(s, "micEnabled", enabled));
      writeFlag(CACHE_KEYS.micEnabled, enabled);
    },
    setDeafened: (deafened) => {
      set((s) => change(s, "deafened", deafened));
      writeFlag(CACHE_KEYS.deafened, deafened);
    },
    setBottomPanelHeight: (height) => set((s) => change(s, "bottomPanelHeight", height)),
    setPendingOpen: (request) => set((s) => change(s, "pendingOpen", request)),
    setAppFont: (font) => {
      set((s) => change(s, "appFont", font));
      writeCache(CACHE_KEYS.appFont, font);
    },
    setSendOnEnter: (enabled) => {
      set((s) => change(s, "sendOnEnter", enabled));
      writeFlag(CACHE_KEYS.sendOnEnter, enabled);
    },
    setHapticsEnabled: (enabled) => {
      set((s) => change(s, "hapticsEnabled", enabled));
      writeFlag(CACHE_KEYS.hapticsEnabled, enabled);
    },
    setMotionPreference: (preference) => {
      set((s) => change(s, "motionPreference", preference));
      writeCache(CACHE_KEYS.motionPreference, preference);
    },
    setKeyBindings: (bindings) => {
      set((s) => change(s, "keyBindings", bindings));
      writeJson(CACHE_KEYS.keyBindings, bindings);
    },
  });
