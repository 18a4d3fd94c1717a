export interface VoiceControls {
  unit: { livekitUrl: string; apiKey: string; apiSecret: string };
  setLivekitUrl(url: string): void;
  setModeration(key: string, state: { muted?: boolean; deafened?: boolean }): void;
  selfStatus(channelId: string, key: string): { muted: boolean; deafened: boolean } | null;
}
export function signRoomToken(options: {
  apiKey: string;
  apiSecret: string;
  identity: string;
  room: string;
  canPublish?: boolean;
  nowS: number;
}): string;
