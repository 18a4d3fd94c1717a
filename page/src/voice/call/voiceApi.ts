// The community server's voice routes; the state reports are fire-and-forget.
import { apiFetch } from "../../core/api";

export interface VoiceTokenAnswer {
  token: string;
  livekitUrl: string;
  serverMuted?: boolean;
  serverDeafened?: boolean;
}

export type TokenResult = { ok: true; answer: VoiceTokenAnswer } | { ok: false; status: number; code: string | null };

export interface VoiceApi {
  getToken(serverUrl: string, channelId: string, identity: string): Promise<TokenResult>;
  getScreenToken(serverUrl: string, channelId: string): Promise<VoiceTokenAnswer | null>;
  postVoiceState(serverUrl: string, body: { channelId: string; participants: string[]; clientId?: string }): void;
  postSelfStatus(serverUrl: string, body: { channelId: string; muted: boolean; deafened: boolean }): void;
}

async function readCode(response: Response): Promise<string | null> {
  try {
    const body = (await response.json()) as { code?: unknown };
    return typeof body?.code === "string" ? body.code : null;
  } catch {
    return null;
  }
}

const post = (serverUrl: string, path: string, body: unknown) => {
  void apiFetch(serverUrl, path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  }).catch(() => undefined);
};

export const voiceApi: VoiceApi = {
  async getToken(serverUrl, channelId, identity) {
    const query = `room=${encodeURIComponent(channelId)}&identity=${encodeURIComponent(identity)}`;
    const response = await apiFetch(serverUrl, `/get-voice-token?${query}`);
    if (!response.ok) {
      const code = response.status === 404 || response.status === 403 ? await readCode(response) : null;
      return { ok: false, status: response.status, code };
    }
    return { ok: true, answer: (await response.json()) as VoiceTokenAnswer };
  },
  async getScreenToken(serverUrl, channelId) {
    const response = await apiFetch(serverUrl, `/get-voice-token?room=${encodeURIComponent(channelId)}&purpose=screen`);
    return response.ok ? ((await response.json()) as VoiceTokenAnswer) : null;
  },
  postVoiceState: (serverUrl, body) => post(serverUrl, "/voice-state", body),
  postSelfStatus: (serverUrl, body) => post(serverUrl, "/voice-state/self-status", body),
};
