// The send operations of one channel's view, bound to the identity.
import { useCallback, useMemo, useRef } from "react";
import { useIdentity } from "../../identity/session";
import type { GifResult } from "../../core/gif";
import type { OutgoingAttachment } from "./payload";
import { sendGif, sendMessage } from "./sendMessage";

export interface ChannelSend {
  sendMessage(content: string, replyToId: number | null, attachments?: OutgoingAttachment[]): Promise<string | null>;
  sendGif(gif: GifResult, replyToId: number | null): Promise<string | null>;
}

export function useChannelSend(
  serverUrl: string,
  channelId: string | number,
  returnToPresent?: () => Promise<void> | void,
): ChannelSend {
  const { identity } = useIdentity();
  const latest = useRef({ identity, returnToPresent });
  latest.current = { identity, returnToPresent };
  const channel = String(channelId);

  const target = useCallback(
    () => ({
      sender: latest.current.identity,
      serverUrl,
      channelId: channel,
      returnToPresent: latest.current.returnToPresent,
    }),
    [serverUrl, channel],
  );

  return useMemo(
    () => ({
      sendMessage: (content, replyToId, attachments = []) => sendMessage(target(), content, replyToId, attachments),
      sendGif: (gif, replyToId) => sendGif(target(), gif, replyToId),
    }),
    [target],
  );
}
