// The card that opens on any user: banner, picture with presence, names, activity, roles,
// join date, the friend control and banner removal for those allowed.
import { useContext, useEffect, useLayoutEffect, useRef, useState } from "react";
import { MOTION_EASE, MOTION_MS } from "../../core/motion";
import { useHasPermission } from "../../core/permissions";
import { useAppStore, type Member } from "../../core/store/appStore";
import { ErrorLine, LayerNode, transitionStyle, useLayerNode, useTransitionPhase } from "../../core/widgets";
import { IdentityContext } from "../../identity";
import { friendActions, useFriendState } from "../friends/friendActions";
import { activityText } from "../presence/activities";
import { useActivityStore } from "../presence/activityStore";
import { AvatarImage, defaultAvatarFor } from "./avatar";
import { useProfileCardActions, useProfileCardRoles } from "./cardActions";
import { bannerAddress, cardPosition, CARD_WIDTH, memberSince, rememberBanner, rememberedBanner, type AnchorRect } from "../../core/cardPlacement";
import { fetchMemberBanner, removeMemberBanner } from "./serverCalls";
import "./settings.css";

const STATUS_COLORS: Record<string, string> = {
  online: "var(--green10, #30a46c)",
  away: "var(--yellow10, #f5d90a)",
  do_not_disturb: "var(--red10, #ef5f64)",
  offline: "var(--gray10, #999)",
};
const NO_ACTIVITIES: never[] = [];

function prefersReducedMotion(): boolean {
  return typeof window !== "undefined" && window.matchMedia?.("(prefers-reduced-motion: reduce)").matches === true;
}

function useCardBanner(serverUrl: string | null, publicKey: string) {
  const [banner, setBanner] = useState<string | null | undefined>(() => (serverUrl ? rememberedBanner(serverUrl, publicKey) : null));
  useEffect(() => {
    if (!serverUrl) return;
    let live = true;
    void fetchMemberBanner(serverUrl, publicKey).then((result) => {
      if (!result.ok) return;
      rememberBanner(serverUrl, publicKey, result.value.banner);
      if (live) setBanner(result.value.banner);
    });
    return () => {
      live = false;
    };
  }, [serverUrl, publicKey]);
  const clear = () => {
    if (serverUrl) rememberBanner(serverUrl, publicKey, null);
    setBanner(null);
  };
  return [banner ?? null, clear] as const;
}

function FriendControl({ serverUrl, publicKey }: { serverUrl: string; publicKey: string }) {
  const state = useFriendState(serverUrl, publicKey);
  const [error, setError] = useState<string | null>(null);
  const act = (work: () => Promise<void>) =>
    void work().catch((e: unknown) => setError(e instanceof Error && e.message ? e.message : "Failed"));
  const labels = { friends: "Friends ✓", "pending-incoming": "Accept Friend Request", "pending-outgoing": "Request Sent", none: "Add Friend" };
  const onPress = () => {
    if (state === "none") act(() => friendActions.sendRequest(serverUrl, publicKey));
    if (state === "pending-incoming") {
      const request = (useAppStore.getState().incomingFriendRequests[serverUrl] ?? []).find((r) => r.requesterId === publicKey);
      if (request) act(() => friendActions.accept(serverUrl, request.id, publicKey));
    }
  };
  return (
    <>
      <button type="button" className="lm-card-button profile-card-button" disabled={state === "pending-outgoing" || state === "friends"} onClick={onPress}>
        {labels[state]}
      </button>
      <ErrorLine text={error} size="small" />
    </>
  );
}

export interface ProfileCardProps {
  user: Member;
  anchor: AnchorRect;
  onClose(): void;
  /** The server whose member record is shown; the active server when not given. */
  serverUrl?: string | null;
  publicKey?: string;
}

export function ProfileCard(props: ProfileCardProps) {
  const { user } = props;
  const publicKey = props.publicKey ?? user.publicKey;
  const activeUrl = useAppStore((s) => s.activeServerUrl);
  const serverUrl = props.serverUrl === undefined ? activeUrl : props.serverUrl;
  // Read without demanding the gate, so the card also serves screens shown before it.
  const own = publicKey === useContext(IdentityContext)?.identity.publicKey;
  const status = useAppStore((s) => s.presences[publicKey]);
  const activities = useActivityStore((s) => (serverUrl ? s.activities[serverUrl]?.[publicKey] : undefined)) ?? NO_ACTIVITIES;
  const mayRemoveBanner = useHasPermission(serverUrl, "remove_banners");
  const snappy = useAppStore((s) => s.motionPreference === "snappy");
  const [banner, clearBanner] = useCardBanner(serverUrl, publicKey);
  const [removal, setRemoval] = useState<"idle" | "confirm" | "busy" | string>("idle");
  const card = useRef<HTMLDivElement>(null);
  const [height, setHeight] = useState<number | null>(null);
  const close = useRef(props.onClose);
  close.current = props.onClose;
  const { phase } = useTransitionPhase(true, MOTION_MS.cardOut);
  const extraActions = useProfileCardActions();
  const RoleChips = useProfileCardRoles();
  // Escape closes the card, and only the card when it was opened from a dialog.
  const nodeId = useLayerNode(true, () => close.current());

  useLayoutEffect(() => {
    if (card.current) setHeight(card.current.offsetHeight || null);
  }, [banner, activities]);

  useEffect(() => {
    const onDown = (event: MouseEvent) => {
      if (card.current && event.target instanceof Node && !card.current.contains(event.target)) close.current();
    };
    // Armed one tick later, so the press that opened the card does not close it.
    const timer = setTimeout(() => document.addEventListener("mousedown", onDown), 0);
    return () => {
      clearTimeout(timer);
      document.removeEventListener("mousedown", onDown);
    };
  }, []);

  const position = cardPosition(props.anchor, height, window.innerWidth, window.innerHeight);
  const since = memberSince(user.joinedAt);
  const shownActivities = status === "offline" ? [] : activities;

  const removeBanner = async () => {
    if (!serverUrl) return;
    if (removal !== "confirm") {
      setRemoval("confirm");
      return;
    }
    setRemoval("busy");
    const result = await removeMemberBanner(serverUrl, publicKey);
    if (result.ok) {
      clearBanner();
      setRemoval("idle");
    } else setRemoval(result.error || "Failed");
  };

  return (
    <LayerNode id={nodeId}>
      <div
        ref={card}
        role="dialog"
        aria-label="Profile"
        data-testid="profile-card"
        className="profile-card"
        style={{ left: position.left, top: position.top, width: CARD_WIDTH, ...transitionStyle(phase, snappy ? 0 : MOTION_MS.cardIn, MOTION_EASE.enter, MOTION_EASE.exit, "top", 0.92) }}
      >
        {banner ? (
          <img src={bannerAddress(banner, snappy || prefersReducedMotion())} alt="" className="profile-card-banner" />
        ) : (
          <div className="profile-card-banner-plain" />
        )}
        <div className="profile-card-body">
          <div className="profile-card-avatar">
            <AvatarImage src={user.avatarUrl} fallback={defaultAvatarFor(publicKey)} size={60} className="profile-card-avatar-ring" />
            <span
              aria-label={status ?? "offline"}
              className="profile-card-status"
              style={{ background: STATUS_COLORS[status ?? "offline"] ?? STATUS_COLORS.offline }}
            />
          </div>
          <div>
            <div className="profile-card-name">{user.nickname || user.username}</div>
            {user.nickname && <div className="profile-card-username">{user.username}</div>}
            {shownActivities.map((activity) => (
              <div key={activity.category} className="profile-card-activity">
                {activityText(activity)}
              </div>
            ))}
          </div>
          <div>
            <div className="profile-card-label">Roles</div>
            <div className="profile-card-roles">
              {user.role && user.role !== "admin" && <span className="profile-card-chip">{user.role}</span>}
              {RoleChips && serverUrl ? (
                <RoleChips serverUrl={serverUrl} publicKey={publicKey} user={user} />
              ) : (
                (user.customRoles ?? []).map((role) => (
                  <span key={role.id} className="profile-card-chip" style={role.color ? { borderColor: role.color } : undefined}>
                    {role.name}
                  </span>
                ))
              )}
            </div>
          </div>
          {since && (
            <div>
              <div className="profile-card-label">Member Since</div>
              <div className="settings-text">{since}</div>
            </div>
          )}
          {!own && serverUrl && <FriendControl serverUrl={serverUrl} publicKey={publicKey} />}
          {!own &&
            serverUrl &&
            extraActions.map((Action, i) => <Action key={i} serverUrl={serverUrl} publicKey={publicKey} user={user} closeCard={props.onClose} />)}
          {!own && mayRemoveBanner && banner && (
            <button type="button" disabled={removal === "busy"} onClick={() => void removeBanner()} className="profile-card-button">
              {removal === "idle" || removal === "busy" ? "Remove banner" : removal === "confirm" ? "Confirm removal" : removal}
            </button>
          )}
        </div>
      </div>
    </LayerNode>
  );
}

