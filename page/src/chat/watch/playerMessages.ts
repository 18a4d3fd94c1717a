// The player's published frame messaging: commands we post to its frame, and the messages we
// accept back, only from the player's origin and frame, as JSON text of bounded length.

export const MAX_PLAYER_MESSAGE = 20_000;

export const playerCommand = (func: string, args: unknown[] = []) =>
  JSON.stringify({ event: "command", func, args, id: 1, channel: "widget" });
export const PLAYER_HELLO = JSON.stringify({ event: "listening", id: 1, channel: "widget" });
export const PLAYER_SUBSCRIBE = playerCommand("addEventListener", ["onStateChange"]);

export const volumeArgs = (volume: unknown) => [typeof volume === "number" && Number.isFinite(volume) ? Math.round(volume) : 100];

export type PlayerMessage =
  | { kind: "ready" }
  | { kind: "state"; state: number }
  | { kind: "info"; currentTimeS: number | null; playerState: number | null; durationS: number | null; muted: boolean | null };

const num = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : null);

export function parsePlayerMessage(
  event: { data: unknown; origin: string; source: unknown },
  playerOrigin: string,
  frame: unknown,
): PlayerMessage | null {
  if (event.origin !== playerOrigin || frame === null || event.source !== frame) return null;
  if (typeof event.data !== "string" || event.data.length > MAX_PLAYER_MESSAGE) return null;
  let body: unknown;
  try {
    body = JSON.parse(event.data);
  } catch {
    return null;
  }
  if (typeof body !== "object" || body === null) return null;
  const message = body as { event?: unknown; info?: unknown };
  if (message.event === "onReady") return { kind: "ready" };
  if (message.event === "onStateChange") {
    const state = num(message.info);
    return state === null ? null : { kind: "state", state };
  }
  if (message.event === "infoDelivery" || message.event === "initialDelivery") {
    const info = (typeof message.info === "object" && message.info !== null ? message.info : {}) as Record<string, unknown>;
    const duration = num(info.duration);
    return {
      kind: "info",
      currentTimeS: num(info.currentTime),
      playerState: num(info.playerState),
      durationS: duration !== null && duration > 0 ? duration : null,
      muted: typeof info.muted === "boolean" ? info.muted : null,
    };
  }
  return null;
}
