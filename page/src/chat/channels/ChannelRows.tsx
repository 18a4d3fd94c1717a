// One row of the channel list: a group header, a channel, or a voice channel with its people.
import { useRef, useState, type ReactNode } from "react";
import { Clapperboard, Eye, Globe, Hash, HeadphoneOff, Images, Lock, MicOff, Plus, Video, Volume2, ChevronDown, ChevronRight } from "lucide-react";
import type { Channel, ChannelGroup, Member, VoiceMuteState } from "../../core/store/appStore";
import { RoleGatedMenu, showToast } from "../../core/widgets";
import { useUserInteraction } from "../../core/UserInteractionProvider";
import { displayName } from "../../core/memberRecords";
import { NO_CALLS_TEXT, useCallsSupported } from "../../core/callSupport";
import { countText } from "../servers/railBadges";
import { accessLabel, canJoinVoice, CHANNEL_KIND_LABELS, type ChannelKind } from "../../core/channelRules";
import { orderVoicePeople, useVoiceRowCall, volumeLabel } from "./voiceRowCall";
import "../../core/widgets/looks.css";
import "./channels.css";

export const DOUBLE_PRESS_MS = 350;
export const VIEW_ONLY_VOICE = "View only: you can see who is connected, but not join.";

const KIND_ICONS: Record<ChannelKind, ReactNode> = {
  text: <Hash size={16} />,
  voice: <Volume2 size={16} />,
  canvas: <Images size={16} />,
  embed: <Globe size={16} />,
  watch: <Clapperboard size={16} />,
};

export function GroupHeader(props: { group: ChannelGroup; collapsed: boolean; onToggle: () => void; onCreate: (kind: ChannelKind) => void }) {
  const name = props.group.name;
  const kinds = Object.keys(CHANNEL_KIND_LABELS) as ChannelKind[];
  const labels: Record<ChannelKind, string> = {
    text: "Text Channel",
    voice: "Voice Channel",
    canvas: "Canvas",
    embed: "Web Page",
    watch: "Watch Together",
  };
  return (
    <div data-testid="group-header" className="channel-group-header">
      <button
        type="button"
        aria-expanded={!props.collapsed}
        onClick={props.onToggle}
        className="channel-group-toggle"
      >
        {props.collapsed ? <ChevronRight size={12} /> : <ChevronDown size={12} />}
        {name.toUpperCase()}
      </button>
      <RoleGatedMenu
        options={kinds.map((kind) => ({ label: labels[kind], action: () => props.onCreate(kind) }))}
        trigger={({ toggle }) => (
          <button
            type="button"
            aria-label={`Add channel to ${name}`}
            title={`Add channel to ${name}`}
            onClick={toggle}
            className="channel-group-add"
          >
            <Plus size={14} />
          </button>
        )}
      />
    </div>
  );
}

function CountBadge({ count }: { count: number }) {
  return (
    <span data-testid="mention-badge" className="count-badge mention-badge">
      {countText(count)}
    </span>
  );
}

export interface ChannelRowProps {
  channel: Channel;
  selected: boolean;
  unread: boolean;
  mentionCount: number;
  muted: boolean;
  onSelect: () => void;
}

export function ChannelRow({ channel, selected, unread, mentionCount, muted, onSelect }: ChannelRowProps) {
  const access = accessLabel(channel);
  const showDot = unread && !muted && !selected;
  const showBadge = mentionCount > 0 && !selected;
  return (
    <button
      type="button"
      data-testid="channel-row"
      data-channel-id={String(channel.id)}
      aria-current={selected ? "true" : undefined}
      onClick={onSelect}
      className={muted && !selected ? "list-button channel-row channel-row-muted" : "list-button channel-row"}
    >
      <span className="channel-row-icon">{KIND_ICONS[channel.type] ?? KIND_ICONS.text}</span>
      <span className={selected || unread ? "channel-row-name channel-row-name-strong ellipsis" : "channel-row-name channel-row-name-quiet ellipsis"}>
        {channel.name}
      </span>
      {channel.visibility === "private" && (
        <span title="Private channel" aria-label="Private channel" className="channel-row-mark">
          <Lock size={12} />
        </span>
      )}
      {access && (
        <span title={access} aria-label={access} className="channel-row-mark">
          <Eye size={12} />
        </span>
      )}
      {showBadge ? (
        <CountBadge count={mentionCount} />
      ) : (
        showDot && (
          <span
            data-testid="unread-dot"
            className="unread-dot"
          />
        )
      )}
    </button>
  );
}

interface ParticipantProps {
  serverUrl: string;
  identity: string;
  member: Member | undefined;
  mute: VoiceMuteState | undefined;
  isSelf: boolean;
  speaking: boolean;
  sharing: boolean;
  camera: boolean;
  onWatch: () => void;
}

function Participant(props: ParticipantProps) {
  const { serverUrl, identity, member, mute } = props;
  const name = member ? displayName(member) : identity;
  const { openProfile, onContextMenu } = useUserInteraction(member?.publicKey, serverUrl, member ?? null, identity);
  const volume = volumeLabel(useVoiceRowCall().useVolume(identity));
  const [hovered, setHovered] = useState(false);
  const serverMuted = member?.serverMuted === true;
  const serverDeafened = member?.serverDeafened === true;
  return (
    <div
      data-testid="voice-participant"
      data-speaking={props.speaking ? "true" : undefined}
      onContextMenu={onContextMenu}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
      onClick={(event) => (props.sharing ? props.onWatch() : openProfile(event.currentTarget.getBoundingClientRect()))}
      className="voice-participant"
    >
      <span className="voice-participant-ring">
        {member?.avatarUrl ? (
          <img src={member.avatarUrl} alt="" width={20} height={20} className="voice-participant-picture" />
        ) : (
          <span className="voice-participant-initial">
            {[...name][0]?.toUpperCase()}
          </span>
        )}
      </span>
      <span data-testid="participant-name" className="ellipsis">
        {name}
      </span>
      {props.sharing && (
        <span className="voice-participant-tag">{hovered ? "Watch" : "LIVE"}</span>
      )}
      {props.camera && (
        <span title="Camera on" aria-label="Camera on" className="voice-participant-camera">
          <Video size={12} />
        </span>
      )}
      {(mute?.muted || serverMuted) && (
        <span aria-label="Muted" className={serverMuted || serverDeafened ? "voice-participant-mark voice-participant-moderated" : "voice-participant-mark"}>
          <MicOff size={12} />
        </span>
      )}
      {(mute?.deafened || serverDeafened) && (
        <span aria-label="Deafened" className={serverDeafened ? "voice-participant-mark voice-participant-moderated" : "voice-participant-mark"}>
          <HeadphoneOff size={12} />
        </span>
      )}
      {!props.isSelf && volume && <span className="voice-participant-note">{volume}</span>}
    </div>
  );
}

export interface VoiceRowProps {
  serverUrl: string;
  channel: Channel;
  selected: boolean;
  participants: readonly string[];
  members: readonly Member[];
  muteState: Record<string, VoiceMuteState> | undefined;
  onSelect: () => void;
  onJoin: () => void;
  myKey?: string | null;
  now?: () => number;
}

export function VoiceChannelRow(props: VoiceRowProps) {
  const lastPress = useRef<number | null>(null);
  const now = props.now ?? Date.now;
  const access = accessLabel(props.channel);
  // Participants are room identities: the members' display names.
  const byName = new Map(props.members.map((m) => [displayName(m), m]));
  const call = useVoiceRowCall();
  const marks = call.useMarks(props.serverUrl, String(props.channel.id));
  const people = orderVoicePeople(props.participants, marks.sharing);
  const canCall = useCallsSupported();

  const press = () => {
    const at = now();
    const second = lastPress.current !== null && at - lastPress.current <= DOUBLE_PRESS_MS;
    lastPress.current = second ? null : at;
    props.onSelect();
    if (!second) return;
    if (!canJoinVoice(props.channel)) showToast(VIEW_ONLY_VOICE);
    else if (!canCall) showToast(NO_CALLS_TEXT);
    else props.onJoin();
  };

  return (
    <div>
      <button
        type="button"
        data-testid="channel-row"
        data-channel-id={String(props.channel.id)}
        aria-current={props.selected ? "true" : undefined}
        onClick={press}
        className="list-button channel-row"
      >
        <span className="channel-row-icon">{KIND_ICONS.voice}</span>
        <span className={props.selected ? "channel-row-name channel-row-name-bold ellipsis" : "channel-row-name ellipsis"}>
          {props.channel.name}
        </span>
        {props.channel.visibility === "private" && (
          <span title="Private channel" aria-label="Private channel" className="voice-participant-mark">
            <Lock size={12} />
          </span>
        )}
        {access && (
          <span title={access} aria-label={access} className="voice-participant-mark">
            <Eye size={12} />
          </span>
        )}
      </button>
      {!canCall && (
        <div data-testid="no-calls-note" className="no-calls-note">
          Calls cannot be placed from this window (no WebRTC).
        </div>
      )}
      {people.map((identity) => (
        <Participant
          key={identity}
          serverUrl={props.serverUrl}
          identity={identity}
          member={byName.get(identity)}
          mute={props.muteState?.[identity]}
          isSelf={props.myKey != null && byName.get(identity)?.publicKey === props.myKey}
          speaking={marks.speaking.has(identity)}
          sharing={marks.sharing.has(identity)}
          camera={marks.camera.has(identity)}
          onWatch={() => {
            props.onSelect();
            call.watch(identity);
          }}
        />
      ))}
    </div>
  );
}
