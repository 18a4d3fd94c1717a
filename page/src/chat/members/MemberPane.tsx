// The open server's members beside the channel, grouped by shown role and presence, with a
// separator that resizes the pane.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { readCacheSync, writeCache } from "../../core/cache/kvCache";
import { useAppStore, type Member } from "../../core/store/appStore";
import { useUserInteraction } from "../../core/UserInteractionProvider";
import { activityText } from "../presence/activities";
import { useActivityStore } from "../presence/activityStore";
import { groupHeader, memberGroups } from "./memberGroups";
import { displayName } from "../../core/memberRecords";
import {
  clampPaneWidth,
  DEFAULT_PANE_WIDTH,
  PANE_KEY_STEP,
  PANE_WIDTH_KEY,
  readPaneWidth,
  shownPaneWidth,
} from "./paneWidth";

const EMPTY: never[] = [];
const STATUS_COLORS: Record<string, string> = {
  online: "var(--green10, #30a46c)",
  away: "var(--yellow10, #f5d90a)",
  do_not_disturb: "var(--red10, #ef5f64)",
  offline: "var(--gray10, #999)",
  invisible: "transparent",
};

function MemberRow({ serverUrl, member, status, dimmed }: { serverUrl: string; member: Member; status: string | undefined; dimmed: boolean }) {
  const { openProfile, onContextMenu } = useUserInteraction(member.publicKey, serverUrl, member);
  const activities = useActivityStore((s) => s.activities[serverUrl]?.[member.publicKey]);
  const name = displayName(member);
  const shownActivities = status === "offline" ? [] : (activities ?? []);
  return (
    <button
      type="button"
      data-testid="member-row"
      data-public-key={member.publicKey}
      onClick={(event) => openProfile(event.currentTarget.getBoundingClientRect())}
      onContextMenu={onContextMenu}
      style={{
        display: "flex",
        alignItems: "center",
        gap: 8,
        width: "100%",
        padding: "4px 8px",
        border: "none",
        borderRadius: 6,
        background: "transparent",
        color: "inherit",
        cursor: "pointer",
        textAlign: "left",
        opacity: dimmed ? 0.45 : 1,
      }}
    >
      <span style={{ position: "relative", width: 32, height: 32, flexShrink: 0 }}>
        {member.avatarUrl ? (
          <img src={member.avatarUrl} alt="" width={32} height={32} style={{ borderRadius: 16 }} />
        ) : (
          <span
            style={{ width: 32, height: 32, borderRadius: 16, background: "var(--blue9, #5865f2)", color: "#fff", display: "flex", alignItems: "center", justifyContent: "center", fontWeight: 700 }}
          >
            {[...name][0]?.toUpperCase()}
          </span>
        )}
        <span
          aria-label={status ?? "offline"}
          style={{
            position: "absolute",
            right: -1,
            bottom: -1,
            width: 12,
            height: 12,
            borderRadius: 6,
            boxSizing: "border-box",
            border: "2px solid var(--background, #0a0a0a)",
            background: STATUS_COLORS[status ?? "offline"] ?? STATUS_COLORS.offline,
          }}
        />
      </span>
      <span style={{ display: "flex", flexDirection: "column", minWidth: 0 }}>
        <span style={{ fontSize: 14, overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>{name}</span>
        {shownActivities.map((activity) => (
          <span key={activity.category} style={{ fontSize: 12, color: "var(--color10, #999)", overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>
            {activityText(activity)}
          </span>
        ))}
      </span>
    </button>
  );
}

function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const onResize = () => setWidth(window.innerWidth);
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  return width;
}

export function MemberPane({ serverUrl }: { serverUrl: string }) {
  const members = useAppStore((s) => s.members[serverUrl] ?? EMPTY);
  const roles = useAppStore((s) => s.roles[serverUrl] ?? EMPTY);
  const presences = useAppStore((s) => s.presences);
  const [width, setWidth] = useState(() => readPaneWidth(readCacheSync(PANE_WIDTH_KEY)));
  const windowWidth = useWindowWidth();
  const drag = useRef<{ pointerId: number; startX: number; startWidth: number } | null>(null);

  const resize = (next: number) => {
    const clamped = clampPaneWidth(next);
    setWidth(clamped);
    writeCache(PANE_WIDTH_KEY, String(clamped));
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { pointerId: event.pointerId, startX: event.clientX, startWidth: width };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    // The pane sits on the right: moving left widens it.
    resize(current.startWidth + (current.startX - event.clientX));
  };
  const onPointerUp = () => {
    drag.current = null;
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "ArrowLeft") resize(width + PANE_KEY_STEP);
    else if (event.key === "ArrowRight") resize(width - PANE_KEY_STEP);
    else return;
    event.preventDefault();
  };

  const groups = memberGroups(members, roles, presences);
  return (
    <aside data-testid="member-pane" style={{ display: "flex", flexShrink: 0, width: shownPaneWidth(width, windowWidth) }}>
      <div
        role="separator"
        aria-orientation="vertical"
        aria-label="Resize member list"
        title="Drag to resize, double-click to reset"
        tabIndex={0}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onDoubleClick={() => resize(DEFAULT_PANE_WIDTH)}
        onKeyDown={onKeyDown}
        style={{ width: 4, cursor: "col-resize", background: "var(--borderColor, #2e2e2e)", flexShrink: 0 }}
      />
      <div style={{ flex: 1, minWidth: 0, overflowY: "auto", padding: "8px 4px", background: "var(--color2, #141414)" }}>
        {groups.map((group) => (
          <section key={group.key} data-testid="member-group">
            <div
              style={{
                padding: "12px 8px 4px",
                fontSize: 12,
                fontWeight: 700,
                color: group.color ?? "var(--color10, #999)",
              }}
            >
              {groupHeader(group)}
            </div>
            {group.members.map((member) => (
              <MemberRow
                key={member.publicKey}
                serverUrl={serverUrl}
                member={member}
                status={presences[member.publicKey]}
                dimmed={group.offline}
              />
            ))}
          </section>
        ))}
      </div>
    </aside>
  );
}
