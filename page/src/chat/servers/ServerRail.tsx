// The left rail: direct messages, one bubble per server in the identity's order (drag to
// reorder), and the add-server button.
import { lazy, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { Plus } from "lucide-react";
import { useAppStore } from "../../core/store/appStore";
import { ContextMenuArea, OnceOpened, type MenuOption } from "../../core/widgets";
import { useIdentity, type ServerEntry } from "../../identity";
import { useNotificationPrefsStore } from "../notifications/notificationPrefsStore";
import { SETTINGS_PERMISSIONS } from "../../core/permissions/settingsTabs";
import { useServerAdminViews } from "../serverAdminViews";
import { postChannelRead } from "./serverLoads";
import { pushEncryptionKey } from "./encryptionKeyPush";
import { countText, directMessageBadge, movedServers, serverBadge, serverInitials, serverTooltip } from "./railBadges";
import { KickedDialog, PendingDialog } from "./ServerStateDialogs";
import { useLeaveServer } from "./useLeaveServer";
import "../../core/widgets/looks.css";
import "./servers.css";

export const RAIL_WIDTH = 60;
const DRAG_THRESHOLD = 5;

// The add-server dialog loads when first opened.
const AddServerDialog = lazy(() => import("./AddServerDialog").then((m) => ({ default: m.AddServerDialog })));

function Badge({ text, dot }: { text?: string; dot?: boolean }) {
  return (
    <span
      data-testid={dot ? "rail-dot" : "rail-badge"}
      className={dot ? "count-badge rail-badge rail-badge-dot" : "count-badge rail-badge"}
    >
      {text}
    </span>
  );
}

function Bubble(props: {
  label: string;
  tooltip: string;
  active: boolean;
  dimmed?: "pending" | "kicked";
  dropTarget?: boolean;
  badge?: { text?: string; dot?: boolean } | null;
  onPress: () => void;
  pointer?: {
    onPointerDown: (event: ReactPointerEvent<HTMLButtonElement>) => void;
    onPointerMove: (event: ReactPointerEvent<HTMLButtonElement>) => void;
    onPointerUp: (event: ReactPointerEvent<HTMLButtonElement>) => void;
  };
  index?: number;
  children?: React.ReactNode;
}) {
  return (
    <button
      type="button"
      title={props.tooltip}
      aria-label={props.tooltip}
      aria-pressed={props.active}
      data-rail-index={props.index}
      onClick={props.onPress}
      {...props.pointer}
      data-dimmed={props.dimmed}
      className={props.dropTarget ? "rail-bubble rail-bubble-drop" : "rail-bubble"}
    >
      {props.children ?? props.label}
      {props.badge && <Badge {...props.badge} />}
    </button>
  );
}

// A server that removes the user while the page runs says so at once, in the dialog that offers
// to ask to join again.
function useKickedNotice(servers: readonly ServerEntry[], show: (entry: ServerEntry) => void) {
  const kickedBefore = useRef<Set<string> | null>(null);
  useEffect(() => {
    const now = new Set(servers.filter((s) => s.kicked).map((s) => s.id));
    const before = kickedBefore.current;
    kickedBefore.current = now;
    if (!before) return;
    const fresh = servers.find((s) => s.kicked && !before.has(s.id));
    if (fresh) show(fresh);
  }, [servers, show]);
}

interface Drag {
  pointerId: number;
  from: number;
  startY: number;
  dragging: boolean;
  over: number;
}

export function ServerRail(props: { onOpenServer: (entry: ServerEntry) => void }) {
  const { servers, reorderServers, identity } = useIdentity();
  const activeUrl = useAppStore((s) => s.activeServerUrl);
  const readState = useAppStore((s) => s.readState);
  const myPermissions = useAppStore((s) => s.myPermissions);
  const myRole = useAppStore((s) => s.myRole);
  const bottomPanelHeight = useAppStore((s) => s.bottomPanelHeight);
  const dmBadge = useAppStore((s) => directMessageBadge(s.incomingFriendRequests, s.dmUnread));
  useNotificationPrefsStore((s) => s.byServer);
  useNotificationPrefsStore((s) => s.legacyMuted);
  const prefs = useNotificationPrefsStore.getState();

  const [adding, setAdding] = useState(false);
  const [kicked, setKicked] = useState<ServerEntry | null>(null);
  const [pending, setPending] = useState<ServerEntry | null>(null);
  const [settingsFor, setSettingsFor] = useState<string | null>(null);
  const { ServerSettingsDialog } = useServerAdminViews();
  const [dropIndex, setDropIndex] = useState<number | null>(null);
  const drag = useRef<Drag | null>(null);
  const endedDrag = useRef(false);
  const { leave, remove, dialog: leaveDialog } = useLeaveServer();
  useKickedNotice(servers, setKicked);

  const open = (entry: ServerEntry) => {
    if (entry.kicked) return setKicked(entry);
    if (entry.pending) return setPending(entry);
    pushEncryptionKey(entry.url, identity.encryptionPublicKey);
    props.onOpenServer(entry);
  };

  const markRead = (entry: ServerEntry) => {
    const store = useAppStore.getState();
    for (const [channelId, state] of Object.entries(store.readState[entry.url] ?? {})) {
      if (!state.unread && state.mentionCount === 0) continue;
      store.markChannelRead(entry.url, channelId);
      if (!entry.pending && !entry.kicked) postChannelRead(entry.url, channelId);
    }
  };

  const menuFor = (entry: ServerEntry): MenuOption[] => {
    const joined = !entry.pending && !entry.kicked;
    const held = myPermissions[entry.url] ?? [];
    const options: MenuOption[] = [
      { label: "Mark as Read", action: () => markRead(entry) },
      { label: "Copy URL", action: () => void navigator.clipboard?.writeText(entry.url).catch(() => {}) },
    ];
    if (joined && SETTINGS_PERMISSIONS.some((id) => held.includes(id))) {
      options.push({ label: "Server Settings", action: () => setSettingsFor(entry.url) });
    }
    // The owner cannot leave; taking the server off the list is theirs instead.
    if (myRole[entry.url] !== "owner") options.push({ label: "Leave Server", destructive: true, action: () => leave(entry) });
    else options.push({ label: "Remove Server", destructive: true, action: () => remove(entry) });
    return options;
  };

  const indexUnder = (x: number, y: number): number | null => {
    const element = document.elementFromPoint?.(x, y)?.closest?.("[data-rail-index]");
    const value = element?.getAttribute("data-rail-index");
    return value === null || value === undefined ? null : Number(value);
  };

  const pointerFor = (index: number) => ({
    onPointerDown: (event: ReactPointerEvent<HTMLButtonElement>) => {
      if (event.pointerType === "mouse" && event.button !== 0) return;
      event.currentTarget.setPointerCapture?.(event.pointerId);
      drag.current = { pointerId: event.pointerId, from: index, startY: event.clientY, dragging: false, over: index };
    },
    onPointerMove: (event: ReactPointerEvent<HTMLButtonElement>) => {
      const current = drag.current;
      if (!current || current.pointerId !== event.pointerId) return;
      if (!current.dragging && Math.abs(event.clientY - current.startY) >= DRAG_THRESHOLD) current.dragging = true;
      if (!current.dragging) return;
      const over = indexUnder(event.clientX, event.clientY);
      if (over !== null) current.over = over;
      setDropIndex(current.over);
    },
    onPointerUp: (event: ReactPointerEvent<HTMLButtonElement>) => {
      const current = drag.current;
      drag.current = null;
      setDropIndex(null);
      if (!current || current.pointerId !== event.pointerId || !current.dragging) return;
      endedDrag.current = true;
      if (current.over !== current.from) reorderServers(movedServers(servers, current.from, current.over));
    },
  });

  const press = (entry: ServerEntry) => {
    // The click that follows the release of a drag does not select.
    if (endedDrag.current) {
      endedDrag.current = false;
      return;
    }
    open(entry);
  };

  return (
    <nav
      data-testid="server-rail"
      aria-label="Servers"
      className="server-rail"
      style={{ width: RAIL_WIDTH, paddingBottom: bottomPanelHeight > 0 ? bottomPanelHeight + 8 : 8 }}
    >
      <Bubble
        label="DM"
        tooltip="Direct Messages"
        active={activeUrl === null}
        badge={dmBadge > 0 ? { text: countText(dmBadge) } : null}
        onPress={() => useAppStore.getState().setActiveServerUrl(null)}
      />
      <div className="server-rail-separator" />
      {servers.map((entry, index) => {
        const isActive = entry.url === activeUrl;
        const badge = serverBadge(entry, isActive, readState[entry.url], (id) => prefs.isMuted(entry.url, id));
        return (
          <ContextMenuArea key={entry.id} options={menuFor(entry)}>
            <Bubble
              index={index}
              label={serverInitials(entry.name)}
              tooltip={serverTooltip(entry, badge)}
              active={isActive}
              dimmed={entry.kicked ? "kicked" : entry.pending ? "pending" : undefined}
              dropTarget={dropIndex === index && drag.current?.from !== index}
              badge={badge?.kind === "mentions" ? { text: countText(badge.count) } : badge?.kind === "unread" ? { dot: true } : null}
              onPress={() => press(entry)}
              pointer={pointerFor(index)}
            />
          </ContextMenuArea>
        );
      })}
      <Bubble label="+" tooltip="Add new server" active={false} onPress={() => setAdding(true)}>
        <Plus size={20} />
      </Bubble>
      <OnceOpened open={adding}>
        <AddServerDialog open={adding} onClose={() => setAdding(false)} onAdded={(entry) => !entry.pending && open(entry)} />
      </OnceOpened>
      {kicked && <KickedDialog entry={kicked} onClose={() => setKicked(null)} onOpenServer={props.onOpenServer} />}
      {pending && <PendingDialog entry={pending} onClose={() => setPending(null)} onOpenServer={props.onOpenServer} />}
      {settingsFor && <ServerSettingsDialog open serverUrl={settingsFor} onClose={() => setSettingsFor(null)} />}
      {leaveDialog}
    </nav>
  );
}
