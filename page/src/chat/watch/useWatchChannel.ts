// A watch channel's shared state from the server: loaded on open, replaced by live messages
// and action answers, reloaded silently after a reconnect. Also the clock offset to the server.
import { useCallback, useEffect, useState } from "react";
import { useServerSocket, useSocketReconnect, type SocketMessage } from "../../core/realtime";
import { channelCall, outcomeText } from "../embed/embedApi";
import { clockOffset, toWatchState, type WatchState } from "./watchSync";

export const ACTION_FAILED = "That could not be done.";

export interface WatchDetails {
  state: WatchState;
  offset: number;
  canControl: boolean;
  voiceChannelId: string | null;
  canPairVoice: boolean;
}

export type WatchLoad = { status: "loading" } | { status: "error" } | ({ status: "ready" } & WatchDetails);

export type WatchAction =
  | { action: "play" | "pause"; positionMs: number }
  | { action: "seek"; positionMs: number }
  | { action: "load"; videoId: string };

const watchPath = (channelId: string) => `/channels/${encodeURIComponent(channelId)}/watch`;
const record = (body: unknown) => (typeof body === "object" && body !== null ? (body as Record<string, unknown>) : null);
const serverNowOf = (value: unknown, localNow: number) => (typeof value === "number" && Number.isFinite(value) ? value : localNow);

export function useWatchChannel(serverUrl: string, channelId: string, now: () => number = Date.now) {
  const [load, setLoad] = useState<WatchLoad>({ status: "loading" });

  const fetchDetails = useCallback(
    async (silent: boolean) => {
      if (!silent) setLoad({ status: "loading" });
      const outcome = await channelCall(serverUrl, watchPath(channelId), {}, (body) => {
        const source = record(body);
        const state = toWatchState(source?.state);
        if (!source || !state) return null;
        return {
          state,
          offset: clockOffset(serverNowOf(source.serverNow, now()), now()),
          canControl: source.canControl === true,
          voiceChannelId: source.voiceChannelId === null || source.voiceChannelId === undefined ? null : String(source.voiceChannelId),
          canPairVoice: source.canPairVoice === true,
        };
      });
      if (outcome.ok) setLoad({ status: "ready", ...outcome.value });
      else if (!silent) setLoad({ status: "error" });
    },
    [serverUrl, channelId, now],
  );

  useEffect(() => {
    void fetchDetails(false);
  }, [fetchDetails]);
  useSocketReconnect(serverUrl, () => void fetchDetails(true));

  const replaceState = useCallback(
    (stateValue: unknown, serverNow: unknown) => {
      const state = toWatchState(stateValue);
      if (!state) return;
      const offset = clockOffset(serverNowOf(serverNow, now()), now());
      setLoad((old) => (old.status === "ready" ? { ...old, state, offset } : old));
    },
    [now],
  );

  useServerSocket(serverUrl, (message: SocketMessage) => {
    if (String(message.channelId) !== channelId) return;
    if (message.type === "WATCH_UPDATED") replaceState(message.state, message.serverNow);
    else if (message.type === "WATCH_VOICE_UPDATED") void fetchDetails(true);
  });

  /** Sends an action; answers null, or the text to show. */
  const act = useCallback(
    async (action: WatchAction): Promise<string | null> => {
      const outcome = await channelCall(serverUrl, watchPath(channelId), { method: "POST", body: JSON.stringify(action) }, (body) => record(body) ?? {});
      if (!outcome.ok) return outcomeText(outcome, ACTION_FAILED);
      replaceState(outcome.value.state, outcome.value.serverNow);
      return null;
    },
    [serverUrl, channelId, replaceState],
  );

  const pairVoice = useCallback(
    async (voiceChannelId: string | null): Promise<string | null> => {
      const outcome = await channelCall(serverUrl, `${watchPath(channelId)}/voice`, { method: "PUT", body: JSON.stringify({ voiceChannelId }) }, () => true);
      if (!outcome.ok) return outcomeText(outcome, ACTION_FAILED);
      setLoad((old) => (old.status === "ready" ? { ...old, voiceChannelId } : old));
      return null;
    },
    [serverUrl, channelId],
  );

  return { load, retry: () => void fetchDetails(false), act, pairVoice };
}
