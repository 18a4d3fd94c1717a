// One message in the list: header or continuation, reply preview, content, state, reactions,
// and the actions offered on hover.
import { memo, useMemo, useRef, useState, type MouseEvent } from "react";
import type { ChatMessage } from "../../../core/store/appStore";
import { ContextMenu } from "../../../core/widgets/ContextMenu";
import type { GifResult } from "../../../core/gif";
import { normalizeEmbed } from "../content/embed";
import { EmbedCard } from "../content/EmbedCard";
import { MessageContent, usePieces } from "../content/MessageContent";
import { mentionsIn } from "../content/tokenize";
import { deleteMessage, editMessage, reactToMessage, type EarlierVersion } from "../messageActions";
import { useMessageRender } from "../renderContext";
import type { SelfInfo } from "../senderProfile";
import { timeLabel } from "../timeLabel";
import { EditedMark } from "./EditHistory";
import { GifView } from "./GifView";
import { HoverBar } from "./HoverBar";
import { InlineEditor } from "./InlineEditor";
import { ConfirmDelete, messageMenuOptions } from "./MessageMenu";
import { ReactionChips, ReactionPicker } from "./Reactions";
import { ReplyPreview } from "./ReplyPreview";
import { LocalAttachments, SendStatus } from "./SendStatus";
import { senderKind, useSenderParts } from "./SenderLine";
import "./row.css";

export interface RowPermissions {
  canPost: boolean;
  canReact: boolean;
  canDeleteAny: boolean;
}

export interface MessageRowProps {
  message: ChatMessage;
  showHeader: boolean;
  /** The replied message, held or as the server included it. */
  replied: ChatMessage | null;
  highlighted: boolean;
  replyingTo: boolean;
  editing: boolean;
  permissions: RowPermissions;
  showDeleted: boolean;
  preciseTimes: boolean;
  shiftHeld: boolean;
  self: SelfInfo | null;
  /** The user's built-in and custom role names, lower case: mentions of them highlight. */
  ownRoleNames: ReadonlySet<string>;
  favouriteGif?: boolean;
  onToggleFavouriteGif?: (gif: GifResult, add: boolean) => void;
  onReply: (id: number) => void;
  onEdit: (id: number | null) => void;
  onJump: (id: number) => void;
  now?: number;
}

function DeletedContent({ message, showDeleted }: { message: ChatMessage; showDeleted: boolean }) {
  const render = useMessageRender();
  const [revealed, setRevealed] = useState(false);
  if (!showDeleted || render.directMessage) {
    return <div className="message-deleted">This message was deleted.</div>;
  }
  if (!revealed) {
    return (
      <div className="message-deleted">
        This message was deleted.{" "}
        <button type="button" onClick={() => setRevealed(true)} className="message-reveal">
          Click to view
        </button>
      </div>
    );
  }
  return (
    <div className="message-deleted revealed" onClick={() => setRevealed(false)}>
      <MessageContent content={message.content ?? ""} />
      <span className="message-hide">(deleted — click to hide)</span>
    </div>
  );
}

function MessageRowBase(props: MessageRowProps) {
  const { message, showHeader, permissions, self, preciseTimes } = props;
  const render = useMessageRender();
  const [hovered, setHovered] = useState(false);
  const [pickerAnchor, setPickerAnchor] = useState<HTMLElement | null>(null);
  const [menuAt, setMenuAt] = useState<{ x: number; y: number; link: string | null } | null>(null);
  // What runs once the user confirms a delete (from the menu, or an emptied edit).
  const [confirming, setConfirming] = useState<(() => void) | null>(null);
  const rowElement = useRef<HTMLDivElement>(null);
  const pieces = usePieces(message.content ?? "");
  const kind = senderKind(message.senderId ?? "");
  const now = props.now ?? Date.now();
  const time = timeLabel(message.timestamp, now, preciseTimes);
  const sender = useSenderParts({ senderId: message.senderId ?? "", senderName: message.senderName, timeText: time, self, shown: showHeader });
  const embed = useMemo(() => normalizeEmbed(message.embed), [message.embed]);

  const deleted = Boolean(message.deletedAt);
  const isGif = message.type === "gif";
  const own = self !== null && message.senderId === self.publicKey;
  const unsent = message.status === "pending" || message.status === "failed";
  const actionable = !deleted && !props.editing && !message.actionsUnavailable && !unsent;

  const mentionsMe = useMemo(() => {
    if (deleted || isGif || !self) return false;
    const found = mentionsIn(pieces);
    return found.keys.has(self.publicKey) || found.everyone || [...found.roleNames].some((name) => props.ownRoleNames.has(name));
  }, [deleted, isGif, self, pieces, props.ownRoleNames]);

  if (kind === "system") {
    const multiline = (message.content ?? "").includes("\n");
    return (
      <div className="message-row system" data-message-id={message.id}>
        <MessageContent content={message.content ?? ""} pieces={pieces} inline={!multiline} />
        <span className="message-time">{time}</span>
      </div>
    );
  }

  const actions = render.rowActions;
  const toggleReaction = (emoji: string) =>
    actions ? actions.react(message, emoji) : void reactToMessage(render.serverUrl, message.id, emoji);
  const remove = () => (actions ? actions.remove(message) : void deleteMessage(render.serverUrl, message.id));
  const save = (text: string) => {
    // A conversation's own actions ask before an emptied text deletes; here the row asks.
    if (actions) return actions.save(message, text, () => props.onEdit(null));
    if (text === "") {
      setConfirming(() => () => {
        props.onEdit(null);
        remove();
      });
      return;
    }
    props.onEdit(null);
    if (text !== message.content) void editMessage(render.serverUrl, message.id, text);
  };
  const canDelete = own || (permissions.canDeleteAny && !render.directMessage);
  // The app's own menu in place of the web view's; deleted and unsent messages offer only copying.
  const onContextMenu = (event: MouseEvent) => {
    event.preventDefault();
    if (props.editing) return;
    const link = event.target instanceof Element ? (event.target.closest("a[href]")?.getAttribute("href") ?? null) : null;
    setMenuAt({ x: event.clientX, y: event.clientY, link });
  };
  // Only while the menu is open: every row of a page renders, few are ever pressed.
  const menuOptions = !menuAt ? [] : messageMenuOptions({
    canReact: actionable && permissions.canReact,
    canReply: actionable && permissions.canPost,
    canEdit: actionable && own && permissions.canPost && !isGif,
    canDelete: actionable && canDelete,
    text: deleted ? "" : (message.content ?? ""),
    link: menuAt.link,
    onReact: () => rowElement.current && setPickerAnchor(rowElement.current),
    onReply: () => props.onReply(message.id),
    onEdit: () => props.onEdit(message.id),
    onDelete: () => setConfirming(() => remove),
  });

  let body;
  if (props.editing) body = <InlineEditor initial={message.content ?? ""} onSave={save} onCancel={() => props.onEdit(null)} />;
  else if (deleted) body = <DeletedContent message={message} showDeleted={props.showDeleted} />;
  else if (embed) body = <EmbedCard embed={embed} serverUrl={render.serverUrl} />;
  else if (isGif) body = <GifView message={message} favourite={props.favouriteGif ?? false} onToggleFavourite={props.onToggleFavouriteGif} onOpen={render.openImage} />;
  else body = <MessageContent content={message.content ?? ""} pieces={pieces} />;

  // One ground at a time: highlighted over mentioning me over replied to over hovered.
  const ground = props.highlighted ? " highlighted" : mentionsMe ? "" : props.replyingTo ? " replying-to" : hovered ? " hovered" : "";

  return (
    <div
      className={`message-row message-entry${showHeader ? " with-header" : ""}${mentionsMe ? " mentions-me" : ""}${ground}`}
      data-message-id={message.id}
      ref={rowElement}
      onContextMenu={onContextMenu}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
    >
      <div className="message-avatar">{showHeader && sender.avatar}</div>
      <div className={message.status === "pending" ? "message-main message-pending" : "message-main"}>
        {typeof message.replyToId === "number" && (
          <ReplyPreview replyToId={message.replyToId} replied={props.replied} showDeleted={props.showDeleted} onJump={props.onJump} />
        )}
        {showHeader && <div className="message-header">{sender.name}</div>}
        {body}
        {message.editedAt && !deleted && !props.editing && (
          <EditedMark
            serverUrl={render.serverUrl}
            messageId={message.id}
            editedAt={message.editedAt}
            localEditHistory={message.localEditHistory as EarlierVersion[] | undefined}
            precise={preciseTimes}
          />
        )}
        {unsent && Array.isArray(message.localAttachments) && message.localAttachments.length > 0 && (
          <LocalAttachments attachments={message.localAttachments} />
        )}
        {unsent && <SendStatus id={message.id} status={message.status!} />}
        {!deleted && message.reactions && (
          <ReactionChips reactions={message.reactions} canReact={permissions.canReact && !unsent} onToggle={toggleReaction} />
        )}
      </div>
      {(hovered || pickerAnchor !== null) && actionable && (
        <HoverBar
          canReact={permissions.canReact}
          canReply={permissions.canPost}
          canEdit={own && permissions.canPost}
          canDelete={props.shiftHeld && canDelete}
          onReact={setPickerAnchor}
          onReply={() => props.onReply(message.id)}
          onEdit={() => props.onEdit(message.id)}
          onDelete={remove}
        />
      )}
      {menuAt && menuOptions.length > 0 && <ContextMenu position={menuAt} options={menuOptions} onClose={() => setMenuAt(null)} />}
      <ConfirmDelete
        open={confirming !== null}
        onCancel={() => setConfirming(null)}
        onConfirm={() => {
          const run = confirming;
          setConfirming(null);
          run?.();
        }}
      />
      {pickerAnchor && (
        <ReactionPicker
          anchor={pickerAnchor}
          onClose={() => setPickerAnchor(null)}
          onPick={(emoji) => {
            setPickerAnchor(null);
            toggleReaction(emoji);
          }}
        />
      )}
    </div>
  );
}

// Field by field: React's own comparison lists the keys of both props objects, for each of the
// hundreds of rows every time the list around them renders.
function sameRowProps(a: MessageRowProps, b: MessageRowProps): boolean {
  let count = 0;
  for (const key in a) {
    if (a[key as keyof MessageRowProps] !== b[key as keyof MessageRowProps]) return false;
    count += 1;
  }
  for (const _key in b) count -= 1;
  return count === 0;
}

export const MessageRow = memo(MessageRowBase, sameRowProps);
