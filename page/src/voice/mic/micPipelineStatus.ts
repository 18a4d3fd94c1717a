// The live status of the microphone pipeline: one generation per opened pipeline, so a late
// message of a pipeline already replaced cannot overwrite the new one's state.
import type { ChainStatus } from "./chainStatus";
import type { MicSettings } from "./micSettings";

export interface MicPipelineStatus {
  active: boolean;
  denoiseApplied: boolean;
  workletError: string | null;
  status: ChainStatus | null;
  settings: MicSettings | null;
  autoDisabledCode: 1 | 5 | null;
  dfn3Phase: "idle";
  dfn3Error: null;
}

const IDLE: MicPipelineStatus = {
  active: false,
  denoiseApplied: false,
  workletError: null,
  status: null,
  settings: null,
  autoDisabledCode: null,
  dfn3Phase: "idle",
  dfn3Error: null,
};

let state: MicPipelineStatus = IDLE;
let generation = 0;
const listeners = new Set<(status: MicPipelineStatus) => void>();

export const micPipelineStatus = () => state;

export function beginMicPipelineGeneration(settings: MicSettings): number {
  generation += 1;
  state = { ...IDLE, active: true, settings };
  notify();
  return generation;
}

export function updateMicPipelineStatus(owner: number, patch: Partial<MicPipelineStatus>): void {
  if (owner !== generation) return;
  state = { ...state, ...patch };
  notify();
}

export function subscribeMicPipelineStatus(listener: (status: MicPipelineStatus) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function notify(): void {
  for (const listener of [...listeners]) listener(state);
}
