// React views of the microphone settings and the live pipeline status.
import { useSyncExternalStore } from "react";
import { micPipelineStatus, subscribeMicPipelineStatus, type MicPipelineStatus } from "./micPipelineStatus";
import type { MicSettings } from "./micSettings";
import { getMicSettings, subscribeMicSettings } from "./micSettingsStore";

export const useMicSettings = (): MicSettings => useSyncExternalStore(subscribeMicSettings, getMicSettings, getMicSettings);

export const useMicPipelineStatus = (): MicPipelineStatus =>
  useSyncExternalStore(subscribeMicPipelineStatus, micPipelineStatus, micPipelineStatus);
