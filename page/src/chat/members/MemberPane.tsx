// The open server's members beside the channel, grouped by shown role and presence, its bots and
// webhooks before the offline members, with a separator that resizes the pane.
import { Fragment, useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { readCacheSync, writeCache } from "../../core/cache/kvCache";
import { useAppStore, type Member } from "../../core/store/appStore";
import { useUserInteraction } from "../../core/UserInteractionProvider";
import { activityText } from "../presence/activities";
import { useActivityStore } from "../presence/activityStore";
import { groupHeader, integrationGroups, memberGroups, type BotEntry, type WebhookEntry } from "./memberGroups";
import { useIntegrations, useIntegrationsStore } from "../../core/integrations/integrationsStore";
import { Bot, Webhook } from "lucide-react";
import { displayName } from "../../core/memberRecords";
import { useServerReachable } from "../../core/realtime";
import {
  clampPaneWidth,
  DEFAULT_PANE_WIDTH,
  PANE_KEY_STEP,
  PANE_WIDTH_KEY,
  readPaneWidth,
  shownPaneWidth,
} from "./paneWidth";
import "../../core/widgets/looks.css";
import "./members.css";

const EMPTY: never[] = [];
const STATUS_COLORS: Record<string, string> = {
  online: "var(--green10, #30a46c)",
  away: "var(--yellow10, #f5d90a)",
  do_not_disturb: "var(--red10, #ef5f64)",
  offline: "var(--gray10, #999)",
  invisible: "transparent",
};


// Offline members and disabled bots are dimmed on the row itself.
const DIMMED = { opacity: 0.45 } as const;

function GroupHeader({ label, count, color }: { label: string; count: number; color?: string }) {
  return (
    <div className="member-group-title" style={color ? { color } : undefined}>
      {groupHeader({ label, count })}
    </div>
  );
}

function BotRow({ serverUrl, bot }: { serverUrl: string; bot: BotEntry }) {
  return (
    <button
      type="button"
      data-testid="bot-row"
      onClick={() => useIntegrationsStore.getState().openBotCard(serverUrl, bot.id)}
      className="list-button member-row"
      style={bot.enabled ? undefined : DIMMED}
    >
      {bot.avatar ? (
        <img src={bot.avatar} alt="" width={32} height={32} className="member-row-picture" />
      ) : (
        <span className="member-round-icon member-round-icon-bot">
          <Bot size={18} color="#fff" aria-hidden="true" />
        </span>
      )}
      <span className="member-row-names">
        <span className="member-row-name ellipsis">{bot.name}</span>
        {bot.enabled ? null : <span className="caption ellipsis">Disabled</span>}
      </span>
    </button>
  );
}

function WebhookRow({ serverUrl, hook }: { serverUrl: string; hook: WebhookEntry }) {
  return (
    <button
      type="button"
      data-testid="webhook-row"
      onClick={() => useIntegrationsStore.getState().openWebhookCard(serverUrl, hook.id)}
      className="list-button member-row"
    >
      <span className="member-round-icon member-round-icon-hook">
        <Webhook size={18} aria-hidden="true" />
      </span>
      <span className="member-row-names">
        <span className="member-row-name ellipsis">{hook.name}</span>
        <span className="caption ellipsis">{hook.detail}</span>
      </span>
    </button>
  );
}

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
      className="list-button member-row"
      style={dimmed ? DIMMED : undefined}
    >
      <span className="member-avatar">
        {member.avatarUrl ? (
          <img src={member.avatarUrl} alt="" width={32} height={32} className="member-avatar-picture" />
        ) : (
          <span className="avatar-initial">
            {[...name][0]?.toUpperCase()}
          </span>
        )}
        <span
          aria-label={status ?? "offline"}
          className="member-avatar-status"
          style={{ background: STATUS_COLORS[status ?? "offline"] ?? STATUS_COLORS.offline }}
        />
      </span>
      <span className="member-row-names">
        <span className="member-row-name ellipsis">{name}</span>
        {shownActivities.map((activity) => (
          <span key={activity.category} className="caption ellipsis">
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

const NO_PRESENCES: Record<string, never> = {};

export function MemberPane({ serverUrl }: { serverUrl: string }) {
  const members = useAppStore((s) => s.members[serverUrl] ?? EMPTY);
  const roles = useAppStore((s) => s.roles[serverUrl] ?? EMPTY);
  const known = useAppStore((s) => s.presences);
  // Nobody's presence is known while the server cannot be reached.
  const presences = useServerReachable(serverUrl) ? known : NO_PRESENCES;
  const channels = useAppStore((s) => s.cache[serverUrl]?.channels ?? EMPTY);
  const integrations = useIntegrations(serverUrl);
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
  const { bots, webhooks } = integrationGroups(integrations, channels);
  // Just before "Offline", or at the end when nobody is offline.
  const integrationsBlock = (
    <>
      {bots.length > 0 ? (
        <section data-testid="member-group">
          <GroupHeader label="Bots" count={bots.length} />
          {bots.map((bot) => (
            <BotRow key={bot.id} serverUrl={serverUrl} bot={bot} />
          ))}
        </section>
      ) : null}
      {webhooks.length > 0 ? (
        <section data-testid="member-group">
          <GroupHeader label="Webhooks" count={webhooks.length} />
          {webhooks.map((hook) => (
            <WebhookRow key={hook.id} serverUrl={serverUrl} hook={hook} />
          ))}
        </section>
      ) : null}
    </>
  );
  return (
    <aside data-testid="member-pane" className="member-pane-frame" style={{ width: shownPaneWidth(width, windowWidth) }}>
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
        className="member-pane-handle"
      />
      <div className="member-pane-list">
        {groups.map((group) => (
          <Fragment key={group.key}>
            {group.offline ? integrationsBlock : null}
            <section data-testid="member-group">
              <GroupHeader label={group.label} count={group.members.length} color={group.color} />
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
          </Fragment>
        ))}
        {groups.some((group) => group.offline) ? null : integrationsBlock}
      </div>
    </aside>
  );
}
