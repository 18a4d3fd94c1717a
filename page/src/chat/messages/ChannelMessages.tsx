// The message view of a text channel, as the main screen mounts it: the list of messages, the
// line under it, and the composer or a read-only notice.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";
import { useHasPermission } from "../../core/permissions";
import { channelKey, useAppStore, type ChatMessage, type Channel, type Member } from "../../core/store/appStore";
import { useIdentity } from "../../identity";
import type { GifResult } from "../../core/gif";
import { accessOf, canPostIn } from "../../core/channelRules";
import { BotsReadingLine, FileDropOverlay, useFileDrop, type ComposerBot, type ComposerHandle } from "../composer";
import { ExternalLinkProvider } from "./content/LinkActions";
import type { CanvasChoice } from "./ImageViewer";
import { fetchChannelMembers } from "./messageActions";
import { MessageList } from "./MessageList";
import { MessageRenderContext, type MessageRenderContextValue } from "./renderContext";
import type { SelfInfo } from "./senderProfile";
import { useChannelData } from "./useChannelData";
import { useServerPeople } from "./useServerPeople";
import { useChannelView, useViewStore } from "./channelViewStore";
import type { ChannelController } from "./channelData";
import "./messages.css";

const NO_MESSAGES: ChatMessage[] = [];

// The image viewer and pinning to a board load when an image is first opened.
const ImageViewer = lazy(() => import("./ImageViewer").then((m) => ({ default: m.ImageViewer })));
const pinToCanvasChannel = (serverUrl: string, canvasId: string, path: string, size: { width: number; height: number }) =>
  import("../canvas/pinToCanvas").then((m) => m.pinToCanvas(serverUrl, canvasId, path, size));

export interface PostingAreaProps {
  serverUrl: string;
  channelId: string;
  channel: Channel | undefined;
  controller: ChannelController;
  messages: readonly ChatMessage[];
  replyingTo: ChatMessage | null;
  onCancelReply: () => void;
  onRequestEdit: (id: number) => void;
  /** Give it to the composer: files dropped on the view go to its `addFiles`. */
  composerRef: RefObject<ComposerHandle | null>;
  /** Who may be mentioned: for a private channel only its members, else undefined (all members). */
  mentionableMembers: readonly Member[] | undefined;
  bots: readonly ComposerBot[];
}

export interface ChannelMessagesProps {
  serverUrl: string;
  channelId: number | string;
  /** The composer under the list; the view passes what it knows of the channel. */
  renderComposer?: (props: PostingAreaProps) => ReactNode;
  /** The line under the list while nobody is typing (the bots that read the channel). */
  idleLine?: ReactNode;
  /** A message mentions the user (the notification of presence and sounds). */
  onMention?: (title: string, body: string, message: ChatMessage) => void;
  openBot?: (botId: string) => void;
  openWebhook?: (webhookId: string) => void;
  /** Pins a server picture to a canvas channel; answers null or the refusal text. The canvas module's by default. */
  pinToCanvas?: (canvas: CanvasChoice, path: string, size: { width: number; height: number }) => Promise<string | null>;
}

export function readOnlyNotice(channel: Channel | undefined): string {
  return channel?.type === "text" && accessOf(channel) === "react"
    ? "You can read and react here, but not post."
    : "You can read this channel but not post in it.";
}

// A private channel limits who the composer offers to mention to the channel's members.
function usePrivateChannelMembers(serverUrl: string, channelId: string, channel: Channel | undefined, members: readonly Member[]) {
  const isPrivate = channel?.visibility === "private";
  const [keys, setKeys] = useState<string[] | null>(null);
  useEffect(() => {
    setKeys(null);
    if (!isPrivate) return;
    let live = true;
    fetchChannelMembers(serverUrl, channelId).then((answer) => live && setKeys(answer));
    return () => {
      live = false;
    };
  }, [serverUrl, channelId, isPrivate]);
  return useMemo(() => {
    if (!isPrivate || keys === null) return undefined;
    const allowed = new Set(keys);
    return members.filter((member) => allowed.has(member.publicKey));
  }, [isPrivate, keys, members]);
}

export function ChannelMessages(props: ChannelMessagesProps) {
  const { serverUrl } = props;
  const channelId = String(props.channelId);
  const key = channelKey(serverUrl, channelId);
  const { identity, addFavGif, removeFavGif } = useIdentity();
  const controller = useChannelData({ identity: identity.publicKey, username: identity.username, serverUrl, channelId, onMention: props.onMention });

  const entry = useAppStore((s) => s.messageCache[key]);
  const messages = entry?.messages ?? NO_MESSAGES;
  const view = useChannelView(key, (v) => v);
  const channel = useAppStore((s) => s.cache[serverUrl]?.channels?.find((c) => String(c.id) === channelId));
  const canvases = useAppStore((s) => s.cache[serverUrl]?.channels);
  const showDeleted = useAppStore((s) => s.cache[serverUrl]?.showDeletedMessages === true);
  const canDeleteAny = useHasPermission(serverUrl, "delete_any_message");
  const people = useServerPeople(serverUrl, identity.publicKey);
  const [viewer, setViewer] = useState<{ address: string; shownAs?: string } | null>(null);
  const scope = useRef<HTMLDivElement>(null);
  const composerRef = useRef<ComposerHandle | null>(null);
  const mentionable = usePrivateChannelMembers(serverUrl, channelId, channel, people.memberList);

  // While the channel record is not loaded yet, posting and reacting are allowed.
  const permissions = useMemo(
    () => ({
      canPost: channel ? canPostIn(channel) : true,
      canReact: channel ? channel.type === "text" && accessOf(channel) !== "view" : true,
      canDeleteAny,
    }),
    [channel, canDeleteAny],
  );

  const self = useMemo<SelfInfo>(
    () => ({ publicKey: identity.publicKey, username: identity.username, pfp: identity.pfp ?? null }),
    [identity.publicKey, identity.username, identity.pfp],
  );
  const favouriteGifIds = useMemo(() => new Set(identity.favGifs?.map((gif) => gif.id) ?? []), [identity.favGifs]);

  const render = useMemo<MessageRenderContextValue>(
    () => ({
      serverUrl,
      selfKey: identity.publicKey,
      directMessage: false,
      members: people.members,
      roles: people.roles,
      bots: people.bots,
      customEmoji: people.customEmoji,
      openBot: props.openBot,
      openWebhook: props.openWebhook,
      openImage: (address, shownAs) => setViewer({ address, shownAs }),
    }),
    [serverUrl, identity.publicKey, people, props.openBot, props.openWebhook],
  );

  const patchView = useViewStore((s) => s.patchView);
  const onReply = useCallback((id: number) => patchView(key, { replyingTo: id }), [patchView, key]);
  const onEdit = useCallback((id: number | null) => patchView(key, { editingId: id }), [patchView, key]);
  const onJump = useCallback((id: number) => void controller.jumpToMessage(id), [controller]);
  const onFetchOlder = useCallback(() => void controller.fetchOlderMessages(), [controller]);
  const onFetchNewer = useCallback(() => void controller.fetchNewerMessages(), [controller]);
  const onReturnToPresent = useCallback(() => void controller.returnToPresent(), [controller]);
  const onToggleFavouriteGif = useCallback(
    (gif: GifResult, add: boolean) => (add ? addFavGif(gif) : removeFavGif(gif.id)),
    [addFavGif, removeFavGif],
  );

  const replyingTo = view.replyingTo === null ? null : messages.find((m) => m.id === view.replyingTo) ?? null;
  const dragging = useFileDrop(scope, (files) => composerRef.current?.addFiles(files), permissions.canPost);
  const openBot = props.openBot;
  const idleLine = props.idleLine ?? (
    <BotsReadingLine bots={people.composerBots} channelId={channelId} onOpenBot={openBot ? (bot) => openBot(bot.id) : undefined} />
  );
  const canvasChoices = useMemo(
    () => (canvases ?? []).filter((c) => c.type === "canvas").map((c) => ({ id: String(c.id), name: c.name })),
    [canvases],
  );

  return (
    <MessageRenderContext.Provider value={render}>
      <ExternalLinkProvider>
        <div ref={scope} className="channel-messages" data-channel-key={key}>
          <MessageList
            key={key}
            messages={messages}
            viewingHistory={entry?.viewingHistory === true}
            newMessagesWhileAway={entry?.newMessagesWhileAway ?? 0}
            loading={view.loading}
            loadingOlder={view.loadingOlder}
            hasMoreHistory={view.hasMoreHistory}
            scrollTarget={view.scrollTarget}
            targetSeq={view.targetSeq}
            highlightId={view.highlightId}
            replyingTo={view.replyingTo}
            editingId={view.editingId}
            typingName={view.typingName}
            permissions={permissions}
            showDeleted={showDeleted}
            self={self}
            ownRoleNames={people.ownRoleNames}
            favouriteGifIds={favouriteGifIds}
            onToggleFavouriteGif={onToggleFavouriteGif}
            onFetchOlder={onFetchOlder}
            onFetchNewer={onFetchNewer}
            onReturnToPresent={onReturnToPresent}
            onJump={onJump}
            onReply={onReply}
            onEdit={onEdit}
            idleLine={idleLine}
          />
          {permissions.canPost ? (
            props.renderComposer?.({
              serverUrl,
              channelId,
              channel,
              controller,
              messages,
              replyingTo,
              onCancelReply: () => patchView(key, { replyingTo: null }),
              onRequestEdit: (id) => patchView(key, { editingId: id }),
              composerRef,
              mentionableMembers: mentionable,
              bots: people.composerBots,
            }) ?? null
          ) : (
            <div className="read-only-notice">
              {readOnlyNotice(channel)}
            </div>
          )}
          {dragging && <FileDropOverlay channelName={channel?.name} />}
        </div>
        {viewer && (
          <Suspense fallback={null}>
            <ImageViewer
              serverUrl={serverUrl}
              address={viewer.address}
              displayUrl={viewer.shownAs}
              onClose={() => setViewer(null)}
              canvases={canvasChoices}
              pinToCanvas={props.pinToCanvas ?? ((canvas, path, size) => pinToCanvasChannel(serverUrl, canvas.id, path, size))}
            />
          </Suspense>
        )}
      </ExternalLinkProvider>
    </MessageRenderContext.Provider>
  );
}
