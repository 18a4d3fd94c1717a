// Types for the tests that start the unit in-process.
export interface UnitTrack {
  sid: string;
  source: string;
  muted: boolean;
  receiving: boolean;
  packets: number;
  forwarded: number[];
}

export interface ForwardingUnit {
  url: string;
  port: number;
  attempts(): { identity: string; reconnect: boolean; refused: boolean }[];
  participants(room: string): { identity: string; sid: string; speaking: boolean; tracks: UnitTrack[] }[];
  muteTrack(identity: string, source?: string, muted?: boolean): boolean;
  dropSignal(identity: string, options?: { refuse?: number }): boolean;
  setForwarding(on: boolean): void;
  close(): Promise<void>;
}

export function startForwardingUnit(options: {
  port?: number;
  apiKey: string;
  apiSecret: string;
  departureMs?: number;
  log?: (line: string) => void;
}): Promise<ForwardingUnit>;
