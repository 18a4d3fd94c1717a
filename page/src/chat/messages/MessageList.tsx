// The scrolling list of a channel's messages. It renders a bounded window of the held messages,
// moves it as the user scrolls either way, keeps the view still when rows are put above or taken
// away there, follows new messages while at the bottom, and places a jump target in the middle.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { ChatMessage } from "../../core/store/appStore";
import type { GifResult } from "../../core/gif";
import { MessageRow, type RowPermissions } from "./row/MessageRow";
import type { SelfInfo } from "./senderProfile";
import { useShiftHeld } from "./timeLabel";
import { useBottomTracking } from "./useBottomTracking";
import {
  extendDown,
  includeInWindow,
  initialWindow,
  presentWindow,
  settleWindow,
  widenWindow,
  windowRange,
  type WindowState,
} from "./windowing";
import "./messages.css";

export { BOTTOM_SLACK_PX } from "./useBottomTracking";
export const WIDEN_WITHIN_PX = 1_200;
export const FETCH_OLDER_WITHIN_PX = 800;
/** Held rows left out below come back when the view is this close to the rendered end. */
export const EXTEND_DOWN_WITHIN_PX = 1_200;
export const GROUP_GAP_MS = 300_000;
export const PLACEHOLDER_ROWS = 14;
export const TARGET_REPEAT_MS = 120;
export const TARGET_GIVE_UP_MS = 5_000;
export const TARGET_SETTLED_MS = 700;
const TARGET_TOP_MARGIN_PX = 12;

export interface MessageListProps {
  messages: readonly ChatMessage[];
  viewingHistory: boolean;
  newMessagesWhileAway: number;
  loading: boolean;
  loadingOlder: boolean;
  hasMoreHistory: boolean;
  scrollTarget: number | null;
  targetSeq: number;
  highlightId: number | null;
  replyingTo: number | null;
  editingId: number | null;
  typingName: string | null;
  permissions: RowPermissions;
  showDeleted: boolean;
  self: SelfInfo | null;
  ownRoleNames: ReadonlySet<string>;
  favouriteGifIds?: ReadonlySet<string>;
  onToggleFavouriteGif?: (gif: GifResult, add: boolean) => void;
  onFetchOlder: () => void;
  onFetchNewer: () => void;
  onReturnToPresent: () => void;
  onJump: (id: number) => void;
  onReply: (id: number) => void;
  onEdit: (id: number | null) => void;
  /** Shown in the line under the list when nobody is typing (the bots that read the channel). */
  idleLine?: ReactNode;
}

/** A header starts a group: the first message, another sender, or 5 minutes after the previous one. */
export function startsGroup(message: ChatMessage, previous: ChatMessage | undefined): boolean {
  if (!previous) return true;
  if (previous.senderId !== message.senderId) return true;
  const gap = Date.parse(message.timestamp) - Date.parse(previous.timestamp);
  return !(gap <= GROUP_GAP_MS);
}

function Placeholders() {
  return (
    <div className="message-placeholders" aria-hidden>
      {Array.from({ length: PLACEHOLDER_ROWS }, (_, i) => (
        <div key={i} className="message-placeholder">
          <div className="placeholder-avatar" />
          <div className="placeholder-lines">
            <div className="placeholder-line placeholder-name" style={{ width: 120 + ((i * 37) % 80) }} />
            <div className="placeholder-line" style={{ width: `${40 + ((i * 53) % 50)}%` }} />
          </div>
        </div>
      ))}
    </div>
  );
}

// The row at the top of the view and where it sat in the content. When rows are put above it,
// the view moves by as much as the row did, whatever the scroll position is by then.
interface Anchor {
  id: number;
  offsetTop: number;
  /** The scroll position when measured. */
  scrollTop: number;
}

const rowSelector = (id: number) => `[data-message-id="${id}"]`;

const NO_REPLIES: ReadonlyMap<number, ChatMessage> = new Map();

// The held messages that the rendered rows reply to, found in one pass without indexing them all.
function heldReplies(messages: readonly ChatMessage[], start: number, end: number): ReadonlyMap<number, ChatMessage> {
  const wanted = new Set<number>();
  for (let i = start; i < end; i += 1) {
    const id = messages[i]!.replyToId;
    if (typeof id === "number") wanted.add(id);
  }
  if (wanted.size === 0) return NO_REPLIES;
  const found = new Map<number, ChatMessage>();
  for (let i = 0; i < messages.length; i += 1) if (wanted.has(messages[i]!.id)) found.set(messages[i]!.id, messages[i]!);
  return found;
}

export function MessageList(props: MessageListProps) {
  const { messages, viewingHistory, hasMoreHistory, loadingOlder, scrollTarget, targetSeq } = props;
  const scroller = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const [windowState, setWindowState] = useState<WindowState>(initialWindow);
  const [placing, setPlacing] = useState(false);
  const shownOnce = useRef(false);
  const anchor = useRef<Anchor | null>(null);
  const lastId = useRef<number | null>(null);
  const firstHeldId = useRef<number | null>(null);
  const recheck = useRef<() => void>(() => {});
  const placingRef = useRef(false);
  // Set when the list must show its newest message once the window has moved back there.
  const endWanted = useRef(false);
  const wasViewingHistory = useRef(viewingHistory);
  const shiftHeld = useShiftHeld(0);
  const preciseTimes = useShiftHeld();
  const latest = useRef(props);
  latest.current = props;

  const ids = useMemo(() => messages.map((m) => m.id), [messages]);
  // The handlers read the ids of the last render rather than mapping the held list again.
  const idsRef = useRef(ids);
  idsRef.current = ids;
  const { start, end } = windowRange(ids, windowState);
  const reachesEnd = end === ids.length;
  const reachesEndRef = useRef(reachesEnd);
  reachesEndRef.current = reachesEnd;

  const measureAnchor = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    const rows = element.querySelectorAll<HTMLElement>("[data-message-id]");
    for (const row of rows) {
      if (row.offsetTop + row.offsetHeight > element.scrollTop) {
        anchor.current = { id: Number(row.dataset.messageId), offsetTop: row.offsetTop, scrollTop: element.scrollTop };
        return;
      }
    }
    anchor.current = null;
  }, []);

  // Late growth (pictures loading) keeps the list at the end while it is there.
  // At the bottom of the list, not only of the rendered rows: rows left out below do not count.
  const { atBottom, toEnd, noteScroll, noteScrolledTo } = useBottomTracking(
    scroller,
    content,
    () => !latest.current.viewingHistory && !placingRef.current,
    measureAnchor,
    () => reachesEndRef.current,
  );

  // Back at the newest messages: the window moves there first, then the view follows.
  const showNewest = useCallback(() => {
    endWanted.current = true;
    setWindowState(presentWindow(idsRef.current));
  }, []);

  // The window keeps its first message from now on.
  useLayoutEffect(() => {
    setWindowState((state) => settleWindow(ids, state));
  }, [ids, start, end]);

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const first = start < end ? messages[start]!.id : null;
    const newest = ids.length ? ids[ids.length - 1]! : null;
    const saved = anchor.current;
    // Rows put above the anchor: keep the same messages where they were.
    if (saved && !placingRef.current && first !== null) {
      const row = element.querySelector<HTMLElement>(rowSelector(saved.id));
      if (row) {
        const drift = row.offsetTop - saved.offsetTop;
        // Rows taken away above can make the content shorter than the old position at the very
        // bottom; the browser has then pulled the view up already, by an amount the drift omits.
        const maxTop = element.scrollHeight - element.clientHeight;
        const base = saved.scrollTop > maxTop && element.scrollTop >= maxTop - 1 ? saved.scrollTop : element.scrollTop;
        if (drift !== 0 || base !== element.scrollTop) element.scrollTop = base + drift;
      }
    }
    const leftHistory = wasViewingHistory.current && !viewingHistory;
    wasViewingHistory.current = viewingHistory;
    if (!shownOnce.current && end > start) {
      shownOnce.current = true;
      if (scrollTarget === null) toEnd();
    } else if (leftHistory) {
      showNewest();
    } else if (newest !== null && newest !== lastId.current && lastId.current !== null && !placingRef.current) {
      const arrived = messages[messages.length - 1];
      const ownMessage = arrived !== undefined && latest.current.self !== null && arrived.senderId === latest.current.self.publicKey;
      const appended = ids.indexOf(lastId.current) !== -1 && ids.indexOf(lastId.current) < ids.length - 1;
      if (appended && atBottom.current) toEnd();
      else if (appended && ownMessage) showNewest();
    }
    if (endWanted.current && reachesEnd) {
      endWanted.current = false;
      toEnd();
    }
    lastId.current = newest;
    measureAnchor();
    // Older messages arrived while the view is near the top: the same rules apply as on a scroll.
    const oldest = ids.length ? ids[0]! : null;
    if (firstHeldId.current !== null && oldest !== firstHeldId.current) recheck.current();
    firstHeldId.current = oldest;
  });

  const onScroll = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    noteScroll();
    measureAnchor();
    // While a jump target is being placed, its own scrolling must not page the list away.
    if (placingRef.current) return;
    const current = latest.current;
    const currentIds = idsRef.current;
    if (element.scrollTop < WIDEN_WITHIN_PX) {
      setWindowState((state) => widenWindow(currentIds, state));
    } else if (element.scrollHeight - element.scrollTop - element.clientHeight < EXTEND_DOWN_WITHIN_PX) {
      setWindowState((state) => extendDown(currentIds, state));
    }
    if (
      element.scrollTop < FETCH_OLDER_WITHIN_PX &&
      windowRange(currentIds, windowStateRef.current).start === 0 &&
      current.hasMoreHistory &&
      !current.loadingOlder
    ) {
      current.onFetchOlder();
    }
    if (current.viewingHistory && atBottom.current) current.onFetchNewer();
  }, [measureAnchor, noteScroll]);
  const windowStateRef = useRef(windowState);
  windowStateRef.current = windowState;
  recheck.current = onScroll;

  // Placing a jump target: repeated while rows settle, ended by time or by the user.
  useEffect(() => {
    if (scrollTarget === null) return;
    setWindowState((state) => includeInWindow(idsRef.current, state, scrollTarget));
    placingRef.current = true;
    setPlacing(true);
    const began = Date.now();
    let placedAt: number | null = null;
    let changedAt = began;
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      clearInterval(timer);
      for (const [name, handler] of listeners) scroller.current?.removeEventListener(name, handler);
      window.removeEventListener("keydown", finish);
      placingRef.current = false;
      setPlacing(false);
      measureAnchor();
    };
    const place = () => {
      const element = scroller.current;
      const now = Date.now();
      if (now - began >= TARGET_GIVE_UP_MS) return finish();
      const row = element?.querySelector<HTMLElement>(rowSelector(scrollTarget));
      if (element && row) {
        const height = row.offsetHeight;
        const wanted = height > element.clientHeight
          ? row.offsetTop - TARGET_TOP_MARGIN_PX
          : row.offsetTop - (element.clientHeight - height) / 2;
        const before = element.scrollTop;
        element.scrollTop = Math.max(0, wanted);
        if (element.scrollTop !== before) changedAt = now;
        if (placedAt === null) {
          placedAt = now;
          setPlacing(false);
        }
        noteScrolledTo();
      }
      if (placedAt !== null && now - changedAt >= TARGET_SETTLED_MS) finish();
    };
    const timer = setInterval(place, TARGET_REPEAT_MS);
    const listeners: [string, () => void][] = [["wheel", finish], ["touchstart", finish], ["pointerdown", finish]];
    for (const [name, handler] of listeners) scroller.current?.addEventListener(name, handler, { passive: true });
    window.addEventListener("keydown", finish);
    requestAnimationFrame(place);
    return finish;
  }, [scrollTarget, targetSeq, measureAnchor, noteScrolledTo]);

  // Built again only when what the rows show changes, not on every render of the list (paging
  // renders it several times a page: loading flags, window moves, measurements).
  const replies = useMemo(() => heldReplies(messages, start, end), [messages, start, end]);
  const { highlightId, replyingTo, editingId, permissions, showDeleted, self, ownRoleNames, favouriteGifIds, onToggleFavouriteGif, onReply, onEdit, onJump } = props;
  const rows = useMemo(() => {
    const list: ReactNode[] = [];
    for (let position = start; position < end; position += 1) {
      const message = messages[position]!;
      const replied =
        typeof message.replyToId === "number"
          ? replies.get(message.replyToId) ?? ((message.replyTo as ChatMessage | undefined) || null)
          : null;
      list.push(
        <MessageRow
          key={message.id}
          message={message}
          showHeader={startsGroup(message, messages[position - 1])}
          replied={replied}
          highlighted={highlightId === message.id}
          replyingTo={replyingTo === message.id}
          editing={editingId === message.id}
          permissions={permissions}
          showDeleted={showDeleted}
          preciseTimes={preciseTimes}
          shiftHeld={shiftHeld}
          self={self}
          ownRoleNames={ownRoleNames}
          favouriteGif={favouriteGifIds?.has(String(message.gifFullUrl ?? message.gifUrl ?? ""))}
          onToggleFavouriteGif={onToggleFavouriteGif}
          onReply={onReply}
          onEdit={onEdit}
          onJump={onJump}
        />,
      );
    }
    return list;
  }, [messages, start, end, replies, highlightId, replyingTo, editingId, permissions, showDeleted, preciseTimes, shiftHeld, self, ownRoleNames, favouriteGifIds, onToggleFavouriteGif, onReply, onEdit, onJump]);

  const nothingYet = messages.length === 0;
  const showPlaceholders = (props.loading && nothingYet) || placing;

  let line: ReactNode = null;
  if (viewingHistory) {
    const count = props.newMessagesWhileAway;
    line = (
      <div className="list-line history">
        <button type="button" onClick={props.onReturnToPresent} className="list-line-button list-line-present">
          Jump to Present
        </button>
        {count > 0 && (
          <button type="button" onClick={props.onReturnToPresent} className="list-line-button">
            {`${count} New ${count === 1 ? "Message" : "Messages"}`}
          </button>
        )}
      </div>
    );
  } else if (props.typingName) {
    line = <div className="list-line typing">{`${props.typingName} is typing...`}</div>;
  } else if (props.idleLine) {
    line = props.idleLine;
  }

  return (
    <div className="message-list">
      <div
        ref={scroller}
        className={placing ? "message-scroller placing" : "message-scroller"}
        data-testid="message-scroller"
        data-window-size={windowState.size}
        onScroll={onScroll}
      >
        <div ref={content} className="message-content-column">
          {/* Always the same height, so that what it shows never moves the rows below it. */}
          {!nothingYet && (
            <div className="list-top">
              {start > 0 ? null : loadingOlder ? (
                <div className="spinner" role="status" aria-label="Loading older messages">…</div>
              ) : !hasMoreHistory ? (
                "This is the beginning of the conversation"
              ) : null}
            </div>
          )}
          {rows}
        </div>
      </div>
      {showPlaceholders && (
        <div className="placeholder-layer">
          <Placeholders />
        </div>
      )}
      <div className="list-footer">
        {line}
      </div>
    </div>
  );
}
