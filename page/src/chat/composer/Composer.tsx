// The channel composer: text with mention and emoji completion, attachments, a reply bar, the
// length counter and TYPING. Sending hands the text and files to the view's send operations.
import { useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState, type ReactNode, type Ref } from "react";
import { Paperclip, SendHorizontal, Smile } from "lucide-react";
import { sendSocketMessage } from "../../core/realtime";
import { channelKey, useAppStore, type ChatMessage, type CustomEmoji, type Member, type Role } from "../../core/store/appStore";
import { ErrorLine } from "../../core/widgets";
import { useIdentity } from "../../identity";
import type { GifResult } from "../../core/gif";
import type { OutgoingAttachment } from "../send";
import { AttachmentPreviews } from "./AttachmentPreviews";
import {
  describeRejected,
  FILE_CHOOSER_ACCEPT,
  outgoing,
  pendingAttachment,
  sortDroppedFiles,
  type PendingAttachment,
} from "./attachments";
import { CompletionList } from "./CompletionList";
import { ComposerField } from "./ComposerField";
import { guardEcho, NO_RECENT_SENDS, rememberSend } from "./echoGuard";
import { defaultShortcodeSuggestions, emojiCandidates, withoutEmojiTokenBefore, type ShortcodeSuggest } from "./emojiCompletion";
import { canSend, overLimitNotice, remainingCount } from "./limits";
import { convertMentions, mentionCandidates, withoutMentionBefore, type ComposerBot } from "./mentions";
import { completionQuery, replaceTail } from "./queries";
import { ReplyBar } from "./ReplyBar";
import { createTypingNotifier } from "./typing";
import { insertAt, useComposerField } from "./useComposerField";
import { useInputRedirect } from "./useInputRedirect";
import "./composer.css";

export interface ComposerHandle {
  /** Files dropped on the message view. */
  addFiles(files: readonly File[]): void;
  focus(): void;
}

export interface PickerProps<T> {
  onPick(value: T): void;
  onClose(): void;
}

export interface ComposerProps {
  serverUrl: string;
  channelId: string | number;
  onSend(text: string, attachments: OutgoingAttachment[]): void;
  onSendGif?(gif: GifResult): void;
  gifEnabled?: boolean;
  /** Who may be mentioned; for a private channel only its members. The server's members by default. */
  members?: readonly Member[];
  /** The held messages, for editing the newest own one. The channel's messages by default. */
  messages?: readonly ChatMessage[];
  onRequestEdit?(messageId: number): void;
  replyTo?: ChatMessage | null;
  onCancelReply?(): void;
  bots?: readonly ComposerBot[];
  roles?: readonly Role[];
  customEmoji?: readonly CustomEmoji[];
  shortcodeSuggestions?: ShortcodeSuggest;
  renderGifPicker?(props: PickerProps<GifResult>): ReactNode;
  /** The emoji picker; it hands back the text to insert. */
  renderEmojiPicker?(props: PickerProps<string> & { standardOnly: boolean }): ReactNode;
  placeholder?: string;
  ref?: Ref<ComposerHandle>;
}

const NO_MEMBERS: readonly Member[] = [];
const NO_MESSAGES: readonly ChatMessage[] = [];
const NO_ROLES: readonly Role[] = [];
const NO_EMOJI: readonly CustomEmoji[] = [];
const NO_BOTS: readonly ComposerBot[] = [];

/** The composer of one channel; another channel starts with an empty one. */
export function Composer(props: ComposerProps) {
  return <ChannelComposer key={channelKey(props.serverUrl, String(props.channelId))} {...props} />;
}

function ChannelComposer(props: ComposerProps) {
  const { serverUrl, onSend, onSendGif, gifEnabled, onRequestEdit, replyTo, onCancelReply } = props;
  const channelId = String(props.channelId);
  const key = channelKey(serverUrl, channelId);
  const { identity } = useIdentity();

  const storeMembers = useAppStore((s) => s.members[serverUrl]) ?? NO_MEMBERS;
  const storeMessages = useAppStore((s) => s.messageCache[key]?.messages) ?? NO_MESSAGES;
  const storeRoles = useAppStore((s) => s.roles[serverUrl]) ?? NO_ROLES;
  const storeEmoji = useAppStore((s) => s.customEmojis[serverUrl]?.list) ?? NO_EMOJI;
  const members = props.members ?? storeMembers;
  const messages = props.messages ?? storeMessages;
  const roles = props.roles ?? storeRoles;
  const customEmoji = props.customEmoji ?? storeEmoji;
  const bots = props.bots ?? NO_BOTS;
  const suggest = props.shortcodeSuggestions ?? defaultShortcodeSuggestions;

  const [text, setText] = useState("");
  const [attachments, setAttachments] = useState<PendingAttachment[]>([]);
  const [rejection, setRejection] = useState<string | null>(null);
  const [selected, setSelected] = useState(0);
  const [dismissed, setDismissed] = useState<string | null>(null);
  const [picker, setPicker] = useState<"gif" | "emoji" | null>(null);
  const recent = useRef(NO_RECENT_SENDS);
  const mentionMap = useRef(new Map<string, string>());
  const handingOver = useRef(new Set<string>());
  const held = useRef<PendingAttachment[]>([]);
  held.current = attachments;
  const fileInput = useRef<HTMLInputElement>(null);
  const field = useComposerField(text, key);

  const latestName = useRef(identity.username);
  latestName.current = identity.username;
  const typing = useMemo(
    () => createTypingNotifier(() => sendSocketMessage(serverUrl, { type: "TYPING", username: latestName.current, channelId })),
    [serverUrl, channelId],
  );

  // Previews still in the composer are released with it.
  useEffect(
    () => () => {
      for (const a of held.current) if (!handingOver.current.has(a.id)) URL.revokeObjectURL?.(a.uri);
    },
    [],
  );

  const query = completionQuery(text);
  const open = query !== null && dismissed !== text ? query : null;
  const mentions = useMemo(
    () => (open?.kind === "mention" ? mentionCandidates(open.query, { roles, members, bots, channelId }) : []),
    [open?.kind, open?.query, roles, members, bots, channelId],
  );
  const emoji = useMemo(
    () => (open?.kind === "emoji" ? emojiCandidates(open.query, customEmoji, suggest) : []),
    [open?.kind, open?.query, customEmoji, suggest],
  );
  const listLength = open?.kind === "mention" ? mentions.length : emoji.length;
  const highlighted = Math.min(selected, Math.max(0, listLength - 1));

  const changeText = useCallback(
    (next: string, caret?: number) => {
      setText(next);
      setSelected(0);
      if (caret !== undefined) field.placeCaret(caret);
    },
    [field],
  );

  const addFiles = useCallback((files: readonly File[]) => {
    const inComposer = held.current.filter((a) => !handingOver.current.has(a.id)).length;
    const { accepted, rejected } = sortDroppedFiles(files, inComposer);
    const text = describeRejected(rejected);
    if (text) setRejection(text);
    if (accepted.length === 0) return;
    const added = accepted.map(pendingAttachment);
    held.current = [...held.current, ...added];
    setAttachments(held.current);
  }, []);

  const removeAttachment = (id: string) => {
    const gone = held.current.find((a) => a.id === id);
    if (gone) URL.revokeObjectURL?.(gone.uri);
    held.current = held.current.filter((a) => a.id !== id);
    setAttachments(held.current);
  };

  useImperativeHandle(props.ref, () => ({ addFiles, focus: field.focus }), [addFiles, field.focus]);

  const textNow = useRef(text);
  textNow.current = text;
  // Redirected typing and pasting land at the end, whole: past the limit the notice says so.
  const appendText = (addition: string) => {
    const next = textNow.current + addition;
    textNow.current = next;
    changeText(next, next.length);
    field.focus();
  };

  useInputRedirect({
    onCharacter: (character) => {
      appendText(character);
      typing.keystroke();
    },
    onPaste: (paste) => {
      if (paste.image) addFiles([paste.image]);
      else if (paste.text) appendText(paste.text);
      field.focus();
    },
  });

  function takeText(): string {
    const trimmed = text.trim();
    const sent = convertMentions(trimmed, mentionMap.current);
    setText("");
    setSelected(0);
    mentionMap.current = new Map();
    if (trimmed !== "") recent.current = rememberSend(recent.current, trimmed, Date.now());
    return sent;
  }

  function send() {
    if (!canSend(text, attachments.length)) return;
    setRejection(null);
    if (held.current.length === 0) {
      const taken = takeText();
      if (taken !== "") onSend(taken, []);
      return;
    }
    const handed = held.current.filter((a) => !handingOver.current.has(a.id));
    for (const a of handed) handingOver.current.add(a.id);
    const taken = takeText();
    held.current = [];
    setAttachments([]);
    if (handed.length > 0 || taken !== "") onSend(taken, handed.map(outgoing));
  }

  function insertMention(index: number) {
    const candidate = mentions[index];
    if (!candidate || open?.kind !== "mention") return;
    mentionMap.current.set(candidate.label, candidate.value);
    const next = replaceTail(text, "@", open.query, candidate.label);
    changeText(next, next.length);
  }

  function insertEmoji(index: number) {
    const candidate = emoji[index];
    if (!candidate || open?.kind !== "emoji") return;
    const next = replaceTail(text, ":", open.query, `${candidate.name}:`);
    changeText(next, next.length);
  }

  // The suggestion lists' keys and Backspace over a mention or an emoji; true when taken.
  function onKey(event: React.KeyboardEvent<HTMLTextAreaElement>): boolean {
    if (open && listLength > 0) {
      const wraps = open.kind === "mention";
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        const step = event.key === "ArrowDown" ? 1 : -1;
        const next = highlighted + step;
        setSelected(wraps ? (next + listLength) % listLength : Math.min(listLength - 1, Math.max(0, next)));
        return true;
      }
      if (event.key === "Enter" || event.key === "Tab") {
        event.preventDefault();
        if (open.kind === "mention") insertMention(highlighted);
        else insertEmoji(highlighted);
        return true;
      }
      if (event.key === "Escape") {
        event.preventDefault();
        setDismissed(text);
        return true;
      }
    }
    const target = event.currentTarget;
    const collapsed = target.selectionStart === target.selectionEnd;
    if (event.key === "Backspace" && collapsed) {
      const caret = target.selectionStart;
      const before = text.slice(0, caret);
      const shortened =
        event.ctrlKey || event.metaKey ? withoutEmojiTokenBefore(before) : withoutMentionBefore(before, mentionMap.current);
      if (shortened !== null) {
        event.preventDefault();
        changeText(shortened + text.slice(caret), shortened.length);
        return true;
      }
    }
    return false;
  }

  function editLast(): boolean {
    const own = [...messages].reverse().find((m) => m.senderId === identity.publicKey && !m.deletedAt && !m.status);
    if (!own || !onRequestEdit) return false;
    onRequestEdit(own.id);
    return true;
  }

  function onChange(event: React.ChangeEvent<HTMLTextAreaElement>) {
    const guarded = guardEcho(recent.current, event.target.value, Date.now());
    recent.current = guarded.memory;
    const removed = event.target.value.length - guarded.text.length;
    changeText(guarded.text, removed > 0 ? Math.max(0, event.target.selectionStart - removed) : undefined);
    typing.keystroke();
  }

  function onPaste(event: React.ClipboardEvent<HTMLTextAreaElement>) {
    const image = Array.from(event.clipboardData?.items ?? []).find((item) => item.type.startsWith("image/"));
    const file = image?.getAsFile();
    if (!file) return;
    event.preventDefault();
    addFiles([file]);
  }

  function insertPicked(token: string) {
    const { text: next, caret } = insertAt(text, token, field.selection.current);
    changeText(next, caret);
    field.selection.current = { start: caret, end: caret };
    setPicker(null);
    field.focus();
  }

  const remaining = remainingCount(text);
  const sendable = canSend(text, attachments.length);
  const tooLong = overLimitNotice(text);

  return (
    <div data-testid="channel-composer" className="composer">
      {open?.kind === "mention" && mentions.length > 0 ? (
        <CompletionList
          label="Mentions"
          items={mentions}
          selected={highlighted}
          onPick={insertMention}
          render={(c) => (
            <>
              <span className="completion-mention" style={c.color ? { color: c.color } : undefined}>
                @{c.label}
              </span>
              {c.detail ? <span className="completion-detail">{c.detail}</span> : null}
            </>
          )}
        />
      ) : null}
      {open?.kind === "emoji" && emoji.length > 0 ? (
        <CompletionList
          label="Emoji"
          items={emoji}
          selected={highlighted}
          onPick={insertEmoji}
          render={(c) => (
            <>
              {c.kind === "custom" ? (
                <img src={serverUrl + c.url} alt="" width={20} height={20} />
              ) : (
                <span className="completion-glyph">{c.emoji}</span>
              )}
              <span>:{c.name}:</span>
            </>
          )}
        />
      ) : null}
      {picker === "gif" && props.renderGifPicker
        ? props.renderGifPicker({
            onPick: (gif) => {
              setPicker(null);
              onSendGif?.(gif);
            },
            onClose: () => setPicker(null),
          })
        : null}
      {picker === "emoji" && props.renderEmojiPicker
        ? props.renderEmojiPicker({ onPick: insertPicked, onClose: () => setPicker(null), standardOnly: false })
        : null}

      <div className="composer-box">
        {replyTo ? <ReplyBar message={replyTo} members={members} onCancel={onCancelReply} /> : null}
        <AttachmentPreviews attachments={attachments} onRemove={removeAttachment} />
        <div className="composer-row">
          <button type="button" aria-label="Attach files" onClick={() => fileInput.current?.click()} className="composer-button composer-icon-button">
            <Paperclip size={18} />
          </button>
          <input
            ref={fileInput}
            type="file"
            accept={FILE_CHOOSER_ACCEPT}
            multiple
            hidden
            data-testid="composer-file-input"
            onChange={(event) => {
              addFiles(Array.from(event.target.files ?? []));
              event.target.value = "";
            }}
          />
          <ComposerField
            field={field}
            text={text}
            placeholder={props.placeholder}
            onChange={onChange}
            onKey={onKey}
            onEditLast={editLast}
            onSubmit={send}
            onPaste={onPaste}
          />
          {remaining !== null ? (
            <span data-testid="composer-counter" className="composer-counter" style={remaining <= 0 ? { color: "#e5484d" } : undefined}>
              {remaining}
            </span>
          ) : null}
          {gifEnabled && props.renderGifPicker ? (
            <button type="button" title="Send a GIF" onClick={() => setPicker(picker === "gif" ? null : "gif")} className="composer-button composer-icon-button composer-gif-button">
              GIF
            </button>
          ) : null}
          {props.renderEmojiPicker ? (
            <button
              type="button"
              aria-label="Emoji"
              onMouseDown={field.remember}
              onClick={() => setPicker(picker === "emoji" ? null : "emoji")}
              className="composer-button composer-icon-button"
            >
              <Smile size={18} />
            </button>
          ) : null}
          <button type="button" aria-label="Send message" disabled={!sendable} onClick={send} className="composer-button composer-icon-button">
            <SendHorizontal size={18} />
          </button>
        </div>
      </div>
      <ErrorLine text={tooLong} size="small" testId="composer-too-long" className="composer-notice-gap" />
      {rejection ? (
        <div role="status" data-testid="attachment-rejection" className="composer-notice">
          {rejection}
        </div>
      ) : null}
    </div>
  );
}
