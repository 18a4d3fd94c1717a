// The user menu's moderation part: the entries the viewer's permissions allow on one member,
// and the one dialog that may be open for them.
import { lazy, useMemo, useState, type ReactNode } from "react";
import { useMyPermissions } from "../../core/permissions";
import type { MemberMenuProps } from "../../core/UserInteractionProvider";
import { useAppStore, type Member } from "../../core/store/appStore";
import { ContextMenu, OnceOpened, type MenuOption } from "../../core/widgets";
import { useIdentityStore } from "../../identity";
import { displayName, MODERATION_ACTIONS, type DirectActionKey, type ModerationAction } from "./moderationActions";
import { postModerationAction } from "./moderationApi";
import { isInVoice, moderationAbilities, moderationEntries, type ModerationEntry } from "./moderationMenu";

// The dialogs load when one is first opened.
const dialogsModule = () => import("./ModerationDialogs");
const KickDialog = lazy(() => dialogsModule().then((m) => ({ default: m.KickDialog })));
const BanDialog = lazy(() => dialogsModule().then((m) => ({ default: m.BanDialog })));
const VoiceKickDialog = lazy(() => dialogsModule().then((m) => ({ default: m.VoiceKickDialog })));
const ModerationActionDialog = lazy(() => dialogsModule().then((m) => ({ default: m.ModerationActionDialog })));

type DialogName = Extract<ModerationEntry, { kind: "dialog" }>["dialog"];

export interface ModerationTarget {
  serverUrl: string;
  targetPublicKey: string;
  viewerPublicKey: string | null;
  member: Member | null | undefined;
}

/**
 * What the viewer may do to one member, the member's restrictions, the actions, and the one
 * dialog element to render. The profile card and a message author's element build on it.
 */
export function useModerationControls(target: ModerationTarget) {
  const { serverUrl, targetPublicKey, member } = target;
  const held = useMyPermissions(serverUrl);
  const participants = useAppStore((s) => s.cache[serverUrl]?.voiceParticipants);
  const storeMember = useAppStore((s) => s.members[serverUrl]?.find((m) => m.publicKey === targetPublicKey));
  const [open, setOpen] = useState<DialogName | null>(null);
  const current = storeMember ?? member ?? null;
  const abilities = useMemo(
    () => moderationAbilities(held, { isSelf: target.viewerPublicKey === targetPublicKey, isOwner: current?.role === "owner" }),
    [held, target.viewerPublicKey, targetPublicKey, current?.role],
  );
  const inVoice = current ? isInVoice(current, participants) : false;
  const post = (key: DirectActionKey) => void postModerationAction(serverUrl, targetPublicKey, key);

  const name = displayName(current, targetPublicKey);
  const common = { serverUrl, targetPublicKey, targetName: name, onClose: () => setOpen(null) };
  const action: ModerationAction | null = open === "voiceBan" || open === "chatBan" || open === "timeout" ? MODERATION_ACTIONS[open] : null;
  const dialogs = (
    <>
      <OnceOpened open={open === "kick"}>
        <KickDialog {...common} open={open === "kick"} />
      </OnceOpened>
      <OnceOpened open={open === "ban"}>
        <BanDialog {...common} open={open === "ban"} />
      </OnceOpened>
      <OnceOpened open={open === "voiceKick"}>
        <VoiceKickDialog {...common} open={open === "voiceKick"} />
      </OnceOpened>
      <OnceOpened open={action !== null}>
        {action && <ModerationActionDialog key={action.key} {...common} open action={action} />}
      </OnceOpened>
    </>
  );
  return {
    abilities,
    member: current,
    inVoice,
    canModerate: abilities.mayRemove || abilities.mayModerate,
    canModerateVoice: abilities.voice,
    canModerateChat: abilities.chat,
    canTimeout: abilities.timeout,
    canModerateAny: abilities.mayModerate,
    canKick: abilities.kick,
    canBan: abilities.ban,
    isVoiceBanned: current?.voiceBanned === true,
    isChatBanned: current?.chatBanned === true,
    isTimedOut: current?.timedOut === true,
    isServerMuted: current?.serverMuted === true,
    isServerDeafened: current?.serverDeafened === true,
    open: setOpen,
    unban: (kind: "voice" | "chat") => post(kind === "voice" ? "voiceUnban" : "chatUnban"),
    remove: () => post("timeoutRemove"),
    mute: (on: boolean) => post(on ? "serverMute" : "serverUnmute"),
    deafen: (on: boolean) => post(on ? "serverDeafen" : "serverUndeafen"),
    run: post,
    dialogs,
  };
}

/** The menu entries (first "View Profile") and the dialog element to render beside the menu. */
export function useModerationMenu(target: ModerationTarget, onViewProfile: () => void): { options: MenuOption[]; dialogs: ReactNode } {
  const controls = useModerationControls(target);
  const { abilities, member, inVoice, open, run } = controls;
  const options = moderationEntries(abilities, member ?? {}, inVoice).map(
    (entry): MenuOption => ({
      label: entry.label,
      destructive: entry.kind === "profile" ? false : entry.destructive,
      action: entry.kind === "profile" ? onViewProfile : entry.kind === "dialog" ? () => open(entry.dialog) : () => run(entry.action),
    }),
  );
  return { options, dialogs: controls.dialogs };
}

/** A context menu on a member at a position, with the moderation dialogs it opens. */
export function UserModerationMenu(props: ModerationTarget & {
  position: { x: number; y: number } | null;
  onViewProfile: () => void;
  onClose: () => void;
  extraOptions?: MenuOption[];
  slot?: ReactNode;
}) {
  const { options, dialogs } = useModerationMenu(props, props.onViewProfile);
  return (
    <>
      {props.position && (
        <ContextMenu position={props.position} options={[...options, ...(props.extraOptions ?? [])]} onClose={props.onClose} slot={props.slot} />
      )}
      {dialogs}
    </>
  );
}

/** The member menu of the main screen: the viewer is the loaded identity. */
export function MemberModerationMenu(props: MemberMenuProps) {
  const viewerPublicKey = useIdentityStore((s) => s.identity?.publicKey ?? null);
  return <UserModerationMenu {...props} viewerPublicKey={viewerPublicKey} />;
}
