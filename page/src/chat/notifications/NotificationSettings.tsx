// The "Notifications" settings section: the two sound switches, then per server which
// messages notify, and the channel levels.
import { useEffect, useState } from "react";
import { apiFetch } from "../../core/api";
import { Row, Section, Switch } from "../../core/addons/settingsControls";
import { useAppStore, type Channel } from "../../core/store/appStore";
import type { ServerEntry } from "../../identity";
import { channelLevel, everyMessageOn, useNotificationPrefsStore, type NotificationLevel } from "./notificationPrefsStore";
import { isEveryMessageSoundEnabled, isMentionSoundEnabled, setEveryMessageSoundEnabled, setMentionSoundEnabled } from "../../core/sounds";
import { Button, ErrorLine } from "../../core/widgets";

export const EVERY_MESSAGE_TEXT =
  'Channels set to "All messages" notify your phone. Turn this on to also play a sound on this computer for each of their messages. Mentions and replies always play one.';
export const UNSUPPORTED_TEXT =
  "This server is running an older version that doesn't support them yet. Muting a channel still works on this device only.";
export const SAVE_FAILED_TEXT = "That didn’t save. Check your connection and try again.";
export const CHANNELS_TEXT =
  "Choose which channels notify you, or mute the ones you don’t want. Muting silences notifications; the unread badge still counts.";

const defaultName = (all: boolean) => (all ? "every message" : "mentions and replies only");
const levelName = (level: NotificationLevel) => (level === "all" ? "all messages" : "mentions and replies only");
const CHOICES: { label: string; level: NotificationLevel | null }[] = [
  { label: "Default", level: null },
  { label: "All messages", level: "all" },
  { label: "Mentions", level: "mentions" },
  { label: "Muted", level: "muted" },
];

function SoundSwitches() {
  const [mention, setMention] = useState(isMentionSoundEnabled);
  const [every, setEvery] = useState(isEveryMessageSoundEnabled);
  return (
    <>
      <Row label="Mention sound" description="Play a sound when someone mentions you.">
        <Switch
          label="Mention sound"
          checked={mention}
          onChange={(on) => {
            setMentionSoundEnabled(on);
            setMention(on);
          }}
        />
      </Row>
      <Row label="Sound for every message" description={EVERY_MESSAGE_TEXT}>
        <Switch
          label="Sound for every message"
          checked={every}
          disabled={!mention}
          onChange={(on) => {
            setEveryMessageSoundEnabled(on);
            setEvery(on);
          }}
        />
      </Row>
    </>
  );
}

function useTextChannels(serverUrl: string, wanted: boolean): Channel[] | null {
  const held = useAppStore((s) => s.cache[serverUrl]?.channels);
  const [fetched, setFetched] = useState<Channel[] | null>(null);
  useEffect(() => {
    if (!wanted || (held && held.length > 0) || fetched) return;
    let live = true;
    apiFetch(serverUrl, "/channels")
      .then((r) => (r.ok ? r.json() : []))
      .then((list: unknown) => live && setFetched(Array.isArray(list) ? (list as Channel[]) : []))
      .catch(() => live && setFetched([]));
    return () => {
      live = false;
    };
  }, [serverUrl, wanted, held, fetched]);
  const list = held && held.length > 0 ? held : fetched;
  return list ? list.filter((c) => c.type === "text").sort((a, b) => a.position - b.position) : null;
}

function ServerGroup({ server }: { server: ServerEntry }) {
  const entry = useNotificationPrefsStore((s) => s.byServer[server.url]);
  const [expanded, setExpanded] = useState(false);
  const [failed, setFailed] = useState(false);
  const channels = useTextChannels(server.url, expanded);
  useEffect(() => {
    void useNotificationPrefsStore.getState().load(server.url, true);
  }, [server.url]);

  const saved = (ok: boolean) => setFailed(!ok);
  const store = useNotificationPrefsStore.getState();

  if (entry?.status === "unsupported") {
    return (
      <Section title={server.name}>
        <Row label="Notification settings" description={UNSUPPORTED_TEXT} />
      </Section>
    );
  }
  const prefs = entry?.prefs;
  const description = !prefs
    ? "Loading…"
    : prefs.allMessages === null
      ? `Following the server’s default (${defaultName(prefs.serverDefaultAll)}).`
      : "Your choice. Mentions and replies always notify you unless a channel is muted.";
  return (
    <Section title={server.name}>
      <ErrorLine text={failed ? SAVE_FAILED_TEXT : null} size="small" />
      <Row label="Notify me about every message" description={description}>
        {prefs && prefs.allMessages !== null && (
          <Button bold tone="neutral" onClick={() => void store.setAllMessages(server.url, null).then(saved)}>Use default</Button>
        )}
        <Switch
          label="Notify me about every message"
          checked={prefs ? everyMessageOn(prefs) : false}
          disabled={!prefs}
          onChange={(on) => void store.setAllMessages(server.url, on).then(saved)}
        />
      </Row>
      <Row label="Channels" description={CHANNELS_TEXT}>
        <Button bold tone="neutral" disabled={!prefs} onClick={() => setExpanded(!expanded)}>
          {expanded ? "Hide" : "Customize"}
        </Button>
      </Row>
      {expanded && prefs && channels !== null && (
        channels.length === 0 ? (
          <div style={{ fontSize: 13, opacity: 0.7 }}>No text channels to show</div>
        ) : (
          channels.map((channel) => {
            const own = prefs.channels[String(channel.id)];
            return (
              <Row
                key={channel.id}
                label={`# ${channel.name}`}
                description={own ? "" : `Default: ${levelName(channelLevel({ ...prefs, channels: {} }, String(channel.id)))}`}
              >
                <select
                  aria-label={`Notifications for # ${channel.name}`}
                  value={own ?? ""}
                  onChange={(event) => {
                    const level = (event.currentTarget.value || null) as NotificationLevel | null;
                    void store.setChannelLevel(server.url, String(channel.id), level).then(saved);
                  }}
                >
                  {CHOICES.map((choice) => (
                    <option key={choice.label} value={choice.level ?? ""}>
                      {choice.label}
                    </option>
                  ))}
                </select>
              </Row>
            );
          })
        )
      )}
    </Section>
  );
}

export function NotificationSettings({ servers }: { servers: readonly ServerEntry[] }) {
  const joined = servers.filter((s) => !s.pending && !s.kicked);
  return (
    <div data-testid="notification-settings" style={{ display: "flex", flexDirection: "column", gap: 16 }}>
      <Section title="Sounds">
        <SoundSwitches />
      </Section>
      {joined.length > 0 && (
        <>
          <div>
            <h3 style={{ margin: 0, fontSize: 15 }}>Server notifications</h3>
            <div style={{ fontSize: 12, opacity: 0.7 }}>Which messages notify you, server by server.</div>
          </div>
          {joined.map((server) => (
            <ServerGroup key={server.url} server={server} />
          ))}
        </>
      )}
    </div>
  );
}
