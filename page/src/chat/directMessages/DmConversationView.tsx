// The open conversation: the message list over the fold of its entries, the error line, and the
// composer or why sending is not possible. The view is made afresh for each friend.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useAppStore, type ChatMessage, type DmEntry, type Friend, type Member } from "../../core/store/appStore";
import { useIdentity } from "../../identity";
import { DmComposer } from "../composer";
import { buildDmTimeline, dmSendBlockedReason, hasReacted, isDmReactionEmoji } from "./format";
import { MessageList } from "../messages/MessageList";
import { ConfirmDelete } from "../messages/row/MessageMenu";
import { MessageRenderContext, type MessageRenderContextValue, type RowActions } from "../messages/renderContext";
import type { SelfInfo } from "../messages/senderProfile";
import { ComposerEmojiPicker } from "../pickers";
import { useDmErrors } from "./dmErrors";
import { fetchMissingBoxKey, loadOlderHistory, openConversation } from "./dmHistory";
import { quoteOf, timelineAsMessages, toggleKey, type ReplyTarget } from "./dmMessages";
import { sendDmText, transmitDm, transmitDmAction, type DmSender } from "./dmSend";
import "../../core/widgets/looks.css";
import "./directMessages.css";
import { ErrorLine } from "../../core/widgets";

export const HIGHLIGHT_MS = 1_500;
export const ONLY_STANDARD_EMOJI = "Only standard emoji can be used in direct messages.";
const NO_ENTRIES: DmEntry[] = [];
const NO_ROLE_NAMES: ReadonlySet<string> = new Set();
const PERMISSIONS_OFF = { canPost: false, canReact: false, canDeleteAny: false };

export function DmConversationView() {
  const friendKey = useAppStore((s) => s.activeDmFriendPublicKey);
  const friend = useAppStore((s) => s.friends.find((f) => f.publicKey === friendKey));
  if (!friendKey || !friend) {
    return (
      <div data-testid="dm-conversation" className="centre-column dm-nobody">
        <div className="dm-nobody-title">Direct Messages</div>
        <div>Select a conversation or start a new one.</div>
      </div>
    );
  }
  return <Conversation key={friendKey} friend={friend} />;
}

export function blockedNotice(friend: Friend): string | null {
  const reason = dmSendBlockedReason(friend);
  if (reason === "key-mismatch") return `${friend.username}'s key differs between servers you share — verify their safety number before you can send.`;
  if (reason === "no-key") return `${friend.username} hasn't finished setting up encryption yet — you'll be able to message them once they have.`;
  return null;
}

function Conversation({ friend }: { friend: Friend }) {
  const friendKey = friend.publicKey;
  const { identity } = useIdentity();
  const sender = useMemo<DmSender>(
    () => ({
      publicKey: identity.publicKey,
      privateKeyBytes: identity.privateKeyBytes,
      encryptionPrivateKeyBytes: identity.encryptionPrivateKeyBytes,
    }),
    [identity.publicKey, identity.privateKeyBytes, identity.encryptionPrivateKeyBytes],
  );
  const entries = useAppStore((s) => s.dmCache[friendKey]?.messages ?? NO_ENTRIES);
  const error = useDmErrors((s) => s.errors[friendKey] ?? null);
  const setError = useCallback((text: string | null) => useDmErrors.getState().setError(friendKey, text), [friendKey]);
  const [hasMore, setHasMore] = useState(true);
  const [historyReady, setHistoryReady] = useState(false);
  const [loadingOlder, setLoadingOlder] = useState(false);
  const [reply, setReply] = useState<ReplyTarget | null>(null);
  const [editingId, setEditingId] = useState<number | null>(null);
  const [jump, setJump] = useState<{ id: number | null; seq: number; highlight: number | null }>({ id: null, seq: 0, highlight: null });
  const [confirmDelete, setConfirmDelete] = useState<{ message: ChatMessage; endEditing: () => void } | null>(null);
  const toggles = useRef(new Map<string, { on: boolean; token: number }>());
  const tokens = useRef(0);
  const open = useRef(true);
  const historyContext = useMemo(
    () => ({ myKey: identity.publicKey, encryptionPrivateKeyBytes: identity.encryptionPrivateKeyBytes }),
    [identity.publicKey, identity.encryptionPrivateKeyBytes],
  );

  useEffect(() => {
    open.current = true;
    setError(null);
    void openConversation(friendKey, historyContext).then((more) => {
      if (!open.current) return;
      setHasMore(more);
      setHistoryReady(true);
    });
    return () => {
      open.current = false;
    };
  }, [friendKey, historyContext, setError]);

  useEffect(() => {
    void fetchMissingBoxKey(friendKey);
  }, [friendKey, friend.encryptionPublicKey]);

  useEffect(() => {
    if (jump.highlight === null) return;
    const timer = setTimeout(() => setJump((j) => ({ ...j, highlight: null })), HIGHLIGHT_MS);
    return () => clearTimeout(timer);
  }, [jump.highlight, jump.seq]);

  const timeline = useMemo(() => buildDmTimeline(entries), [entries]);
  const names = { myKey: identity.publicKey, myName: identity.username, friendName: friend.username };
  const messages = useMemo(
    () => timelineAsMessages(timeline, friendKey, names),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [timeline, friendKey, identity.publicKey, identity.username, friend.username],
  );
  const allowed = dmSendBlockedReason(friend) === null;
  const refOf = (message: ChatMessage) => (typeof message.dmRef === "string" ? message.dmRef : undefined);

  const remove = useCallback(
    (message: ChatMessage) => {
      const ref = refOf(message);
      if (!ref || message.deletedAt || message.senderId !== identity.publicKey) return;
      void transmitDmAction(sender, friendKey, { t: "del", ref, at: Date.now() });
    },
    [sender, friendKey, identity.publicKey],
  );

  const rowActions = useMemo<RowActions>(
    () => ({
      react(message, emoji) {
        const ref = refOf(message);
        if (!ref || message.deletedAt) return;
        if (!isDmReactionEmoji(emoji)) {
          setError(ONLY_STANDARD_EMOJI);
          return;
        }
        const key = toggleKey(ref, emoji);
        const pending = toggles.current.get(key);
        const current = timeline.find((m) => m.ref === ref);
        const on = pending ? !pending.on : !(current && hasReacted(current, identity.publicKey, emoji));
        const token = ++tokens.current;
        toggles.current.set(key, { on, token });
        void transmitDmAction(sender, friendKey, { t: "react", ref, e: emoji, on, at: Date.now() }).finally(() => {
          if (toggles.current.get(key)?.token === token) toggles.current.delete(key);
        });
      },
      save(message, text, endEditing) {
        const ref = refOf(message);
        if (!ref || message.deletedAt || message.senderId !== identity.publicKey) return endEditing();
        if (text === "") {
          setConfirmDelete({ message, endEditing });
          return;
        }
        if (text === message.content) return endEditing();
        void transmitDm(sender, friendKey, { t: "edit", ref, body: text, at: Date.now() }).then(endEditing, (failure: unknown) =>
          setError(failure instanceof Error && failure.message ? failure.message : "Failed to send message"),
        );
      },
      remove,
    }),
    [timeline, sender, friendKey, identity.publicKey, setError, remove],
  );

  const members = useMemo(() => {
    const map = new Map<string, Member>();
    map.set(identity.publicKey, { publicKey: identity.publicKey, username: identity.username, avatarUrl: identity.pfp || undefined });
    map.set(friendKey, { publicKey: friendKey, username: friend.username, avatarUrl: friend.pfp || undefined });
    return map;
  }, [identity.publicKey, identity.username, identity.pfp, friendKey, friend.username, friend.pfp]);

  const render = useMemo<MessageRenderContextValue>(
    () => ({
      serverUrl: friend.relayServerUrl,
      selfKey: identity.publicKey,
      directMessage: true,
      members,
      roles: [],
      bots: [],
      customEmoji: new Map(),
      rowActions,
    }),
    [friend.relayServerUrl, identity.publicKey, members, rowActions],
  );
  const self = useMemo<SelfInfo>(
    () => ({ publicKey: identity.publicKey, username: identity.username, pfp: identity.pfp ?? null }),
    [identity.publicKey, identity.username, identity.pfp],
  );

  const onFetchOlder = useCallback(() => {
    if (!hasMore || !historyReady || loadingOlder) return;
    setLoadingOlder(true);
    void loadOlderHistory(friendKey, historyContext, () => open.current).then((more) => {
      if (!open.current) return;
      setHasMore(more);
      setLoadingOlder(false);
    });
  }, [hasMore, historyReady, loadingOlder, friendKey, historyContext]);

  const onReply = useCallback(
    (id: number) => {
      const message = messages.find((m) => m.id === id);
      const ref = message && refOf(message);
      if (!message || !ref || message.deletedAt) return;
      setReply({ id, ref, senderName: message.senderName ?? "", content: quoteOf(message.content) });
    },
    [messages],
  );
  const onJump = useCallback(
    (id: number) => {
      if (!messages.some((m) => m.id === id)) return;
      setJump((j) => ({ id, seq: j.seq + 1, highlight: id }));
    },
    [messages],
  );

  const onSend = (text: string) => {
    const refused = sendDmText(sender, friendKey, text, reply?.ref);
    if (refused) {
      setError(refused);
      return false;
    }
    setReply(null);
    return true;
  };
  const onEditLastMessage = () => {
    const last = [...timeline].reverse().find((m) => m.senderId === identity.publicKey && m.deletedAt === null && m.ref !== undefined);
    if (!last) return false;
    setEditingId(last.id);
    return true;
  };

  const notice = blockedNotice(friend);
  return (
    <MessageRenderContext.Provider value={render}>
      <div data-testid="dm-conversation" data-friend={friendKey} className="dm-conversation">
        <MessageList
          messages={messages}
          viewingHistory={false}
          newMessagesWhileAway={0}
          loading={!historyReady && messages.length === 0}
          loadingOlder={loadingOlder}
          hasMoreHistory={hasMore && historyReady}
          scrollTarget={jump.id}
          targetSeq={jump.seq}
          highlightId={jump.highlight}
          replyingTo={reply?.id ?? null}
          editingId={editingId}
          typingName={null}
          permissions={allowed ? { canPost: true, canReact: true, canDeleteAny: false } : PERMISSIONS_OFF}
          showDeleted={false}
          self={self}
          ownRoleNames={NO_ROLE_NAMES}
          onFetchOlder={onFetchOlder}
          onFetchNewer={() => {}}
          onReturnToPresent={() => {}}
          onJump={onJump}
          onReply={onReply}
          onEdit={setEditingId}
        />
        <ErrorLine text={error} testId="dm-error" className="dm-error" />
        {notice ? (
          <div data-testid="dm-blocked" className="dm-blocked">
            {notice}
          </div>
        ) : (
          <DmComposer
            placeholder={`Message @${friend.username}`}
            friendPublicKey={friendKey}
            replyTo={reply}
            onCancelReply={() => setReply(null)}
            onSend={onSend}
            onEditLastMessage={onEditLastMessage}
            renderEmojiPicker={(p) => <ComposerEmojiPicker serverUrl={null} standardOnly onPick={p.onPick} onClose={p.onClose} />}
          />
        )}
      </div>
      <ConfirmDelete
        open={confirmDelete !== null}
        onCancel={() => setConfirmDelete(null)}
        title="Delete this message?"
        text={`You emptied the message. Deleting it removes it for ${friend.username} too, and it can't be undone.`}
        cancelLabel="Keep editing"
        onConfirm={() => {
          const pending = confirmDelete;
          setConfirmDelete(null);
          if (!pending) return;
          pending.endEditing();
          remove(pending.message);
        }}
      />
    </MessageRenderContext.Provider>
  );
}
