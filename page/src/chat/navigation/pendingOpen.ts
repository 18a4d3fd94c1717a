// Resolving a navigation request from a notification against what the page knows now.
import type { NavigationRequest } from "../../core/store/appStore";

export const PENDING_OPEN_WAIT_MS = 8_000;

export type OpenStep =
  | { show: "nothing"; drop: boolean; waitUntil?: number }
  | { show: "dms"; drop: true }
  | { show: "dm"; friendPublicKey: string; drop: true }
  | { show: "server"; serverUrl: string; drop: boolean }
  | { show: "channel"; serverUrl: string; channelId: string; messageId?: number; drop: true };

export interface OpenContext {
  now: number;
  activeServerUrl: string | null;
  joinedServerUrls: readonly string[];
  isChannelListed: (serverUrl: string, channelId: string) => boolean;
  isFriend: (publicKey: string) => boolean;
}

export function resolvePendingOpen(request: NavigationRequest, context: OpenContext): OpenStep {
  const waitUntil = request.at + PENDING_OPEN_WAIT_MS;
  const waiting = context.now < waitUntil;
  switch (request.kind) {
    case "dms":
      return { show: "dms", drop: true };
    case "dm": {
      const friend = request.friendPublicKey;
      if (friend && context.isFriend(friend)) return { show: "dm", friendPublicKey: friend, drop: true };
      return waiting ? { show: "nothing", drop: false, waitUntil } : { show: "dms", drop: true };
    }
    case "server": {
      const url = request.serverUrl;
      if (url && context.joinedServerUrls.includes(url)) return { show: "server", serverUrl: url, drop: true };
      return { show: "nothing", drop: true };
    }
    case "channel": {
      const url = request.serverUrl;
      if (!url || !context.joinedServerUrls.includes(url) || request.channelId === undefined) {
        return { show: "nothing", drop: true };
      }
      if (context.activeServerUrl !== url) return { show: "server", serverUrl: url, drop: false };
      const channelId = String(request.channelId);
      if (context.isChannelListed(url, channelId)) {
        const messageId = typeof request.messageId === "number" ? request.messageId : undefined;
        return { show: "channel", serverUrl: url, channelId, messageId, drop: true };
      }
      return waiting ? { show: "nothing", drop: false, waitUntil } : { show: "server", serverUrl: url, drop: true };
    }
    default:
      return { show: "nothing", drop: true };
  }
}
